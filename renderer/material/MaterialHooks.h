#ifndef RENDERER_MATERIAL_MATERIALHOOKS_H
#define RENDERER_MATERIAL_MATERIALHOOKS_H

// What the material parser asks of the back end's program table and of the
// GUI manager, reached through pointers so that tests can answer for them.
// The program table works before GL is up (it reads and examines the files
// and uploads them later); until the GUI manager installs its own, the GUI
// default says in one line that nothing can be loaded and answers "none".

class zkUserInterface;

// GL targets the program keywords ask for.
constexpr int MATERIAL_GL_VERTEX_PROGRAM = 0x8620;    // GL_VERTEX_PROGRAM_ARB
constexpr int MATERIAL_GL_FRAGMENT_PROGRAM = 0x8804;  // GL_FRAGMENT_PROGRAM_ARB

// The program's identifier, loading it from "glprogs/" on first use; 0 for none.
extern int (*R_FindARBProgram)(int target, const char* name);
// Whether the program samples both texture units 2 and 3.
extern bool (*R_ARBProgramUsesTextureUnits23)(int target, const char* name);
// The GUI of that name (load it, need unique, fourth flag), or null.
extern zkUserInterface* (*R_FindGui)(const char* name, bool load, bool unique, bool forceNotUnique);

#endif
