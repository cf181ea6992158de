// A module with one exported entry point, for the module-loading tests.

extern "C" __attribute__((visibility("default"))) int SysTestModuleAnswer(int value) {
    return value * 2 + 1;
}
