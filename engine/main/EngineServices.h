#ifndef ENGINE_MAIN_ENGINESERVICES_H
#define ENGINE_MAIN_ENGINESERVICES_H

// What the program entry installs before start-up: the platform's side of
// the common object's hooks and of its start-up services.

class zkCommonHooks;
class zkCommonPlatform;

zkCommonHooks& EngineCommonHooks();
zkCommonPlatform& EngineCommonPlatform();

// A run without a user to answer: no display, CI set, or standard input not a terminal.
bool Sys_IsNonInteractive();

#endif
