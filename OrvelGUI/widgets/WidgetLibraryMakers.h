// The widget library's part of the script interface: registerWidgetLibraryMakers adds a maker for
// every widget type of the library that scripts may create by name (createWidget). The
// application calls it once while setting up, before any script runs; calling it again changes
// nothing.
#pragma once

void registerWidgetLibraryMakers();
