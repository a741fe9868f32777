#include "graphics/LibraryHost.h"

LibraryHost libraryHost;
