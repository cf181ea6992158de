#ifndef FRAMEWORK_COMMON_LANGUAGETABLE_H
#define FRAMEWORK_COMMON_LANGUAGETABLE_H

// Helpers of the language table and the loading screen that the
// localization tools use as well.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkMaterial;

// Draws the text in character cells of cw x ch virtual units with the font's
// 16 x 16 glyph sheet; colour escapes change the colour unless forceColour.
void DrawBigCharText(float x, float y, float cw, float ch, const char* text, const float colour[4], bool forceColour,
                     const zkMaterial* font);
// The first of the names whose material is not a default one; else the
// first found; null when none was found.
const zkMaterial* FindFirstUsableMaterial(const char** names, int count);
// Appends "<directory>/<name>" for every file with the extension below the
// OS folder, the files of sub-folders before the folder's own.
void ListFilesRecursive(const char* directory, const char* extension, zkList<zkStr>& out);
// False for identifiers, numbers, paths, scoped names and the excluded texts.
bool IsLocalizableText(const char* text, const zkList<zkStr>& excluded);

#endif
