/*
 * Defines the process-wide slot in which the application object installs its LibraryHost.
 */
#include "graphics/LibraryHost.h"

LinkSlot<LibraryHost> LibraryHost::link("host the resource library");
