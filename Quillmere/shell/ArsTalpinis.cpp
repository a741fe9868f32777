#include "shell/ArsTalpinis.h"

ArsTalpinis::ArsTalpinis() = default;
