/*
 * Forwards each call unchanged to a method of the navigation file or its manager, adding no checks
 * of its own. Callers must therefore pass a live object, and results, including those written
 * through reference parameters, come back exactly as the engine gives them.
 */
#include "game/ai/AASFileAccess.h"

#include "collision/AASFile.h"

// The vptr check belongs to the undefined behaviour sanitizer, and the attribute covers only the
// function that carries it. A new wrapper needs it too, or its call is checked again in sanitized
// builds.
#define ZK_ENGINE_OBJECT_ACCESS __attribute__((no_sanitize("vptr")))

ZK_ENGINE_OBJECT_ACCESS zkAASFile* AASLoadFile(zkAASFileManager* manager, const char* fileName,
                                               unsigned int mapFileCRC) {
    return manager->LoadFile(fileName, mapFileCRC);
}

ZK_ENGINE_OBJECT_ACCESS void AASFreeFile(zkAASFileManager* manager, zkAASFile* file) { manager->FreeFile(file); }

ZK_ENGINE_OBJECT_ACCESS int AASFileAreaAtPoint(const zkAASFile* file, const zkVec3& origin) {
    return file->AreaAtPoint(origin);
}

ZK_ENGINE_OBJECT_ACCESS int AASFileReachableAreaNearPoint(const zkAASFile* file, const zkVec3& origin,
                                                          const zkBounds& searchBounds, int areaFlags,
                                                          int excludeTravelFlags) {
    return file->ReachableAreaNearPoint(origin, searchBounds, areaFlags, excludeTravelFlags);
}

ZK_ENGINE_OBJECT_ACCESS int AASFileReachableAreaInBounds(const zkAASFile* file, const zkBounds& bounds, int areaFlags,
                                                         int excludeTravelFlags) {
    return file->ReachableAreaInBounds(bounds, areaFlags, excludeTravelFlags);
}

ZK_ENGINE_OBJECT_ACCESS void AASFilePushPointIntoArea(const zkAASFile* file, int areaNum, zkVec3& point) {
    file->PushPointIntoArea(areaNum, point);
}

ZK_ENGINE_OBJECT_ACCESS bool AASFileTrace(const zkAASFile* file, aasTraceResult_t& trace, const zkVec3& start,
                                          const zkVec3& end) {
    return file->Trace(trace, start, end);
}

ZK_ENGINE_OBJECT_ACCESS void AASFilePrintInfo(const zkAASFile* file) { file->PrintInfo(); }
