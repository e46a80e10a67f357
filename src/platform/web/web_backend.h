// The browser backend: keys from the page's events, the picture on the page's canvas,
// the clock from performance.now().
#pragma once

#include <string>

#include "platform/backend.h"

// Called at each blocking keyboard wait that finds no key, before the program is
// suspended: the page's entry point uses it to type the keys of a scene it was given.
using WebIdleHook = void (*)();

void web_backend_install();
void web_set_idle_hook(WebIdleHook hook);
// Wakes a suspended keyboard wait so that it runs the idle hook again.
void web_wake();
// Writes the screen as it is now as a PNG into the in-memory folder and hands it to the
// page as a download named kestrovarinda-NNNN.png; false when it could not be written.
bool web_screenshot();
// Writes a picture with write into the page's file system and offers it as the next
// kestrovarinda-NNNN<extension> (numbered with the screenshots); false when it cannot.
bool web_offer_picture(const char* extension, bool (*write)(const std::string& path, std::string& why));
