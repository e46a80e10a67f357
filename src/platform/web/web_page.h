// The program's run in a browser page: the web backend, start-up, the scenes the page
// opens and the scene kept in the browser's storage.
#pragma once

// Runs the program in the page until it ends, and gives its exit code.
int page_program();
