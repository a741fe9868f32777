#!/usr/bin/env bash
# Rebuilds the generated pictures of the engine's resource folder (Resources/Resources/):
# the glyph sheet, from Debian's DejaVu Sans (fonts-dejavu-core), and the widget textures.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${TOOLS_BUILD_DIR:-$root/build-tools}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
resources="$root/Resources/Resources"
"$build/glyphsheet" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$resources/Fonts/DejaVuSans.png" 640 44
"$build/widgettextures" "$resources/WidgetTextures"
"$build/blocktextures" "$root/Resources/Quillmere/Resources"
"$build/shellpictures" "$root/Resources/Quillmere/Resources" "$root/Resources/GeometryShaderTest"
"$build/crackimages" "$root/Resources/Quillmere/Resources"
"$build/gearpictures" "$root/Resources/Quillmere/Resources"
echo "Regenerated the glyph sheet and the widget textures in $resources, the block textures, the game shell's pictures, the dig overlays and the rope and glider"
