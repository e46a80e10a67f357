// kestrovarinda in a browser page: the same modeller, compiled to WebAssembly.
#include "platform/web/web_page.h"

int main() { return page_program(); }
