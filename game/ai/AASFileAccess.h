#ifndef GAME_AI_AASFILEACCESS_H
#define GAME_AI_AASFILEACCESS_H

// Calls into the engine's navigation file and its manager. Their classes
// live in the engine, whose type information the module cannot see, so
// these go without the sanitizer's run-time type check (as the other
// engine-object accessors do) and rely on the slot order the file fixes.

#include "baselib/geometry/Bounds.h"

class zkAASFile;
class zkAASFileManager;
struct aasTraceResult_t;

zkAASFile* AASLoadFile(zkAASFileManager* manager, const char* fileName, unsigned int mapFileCRC);
void AASFreeFile(zkAASFileManager* manager, zkAASFile* file);
int AASFileAreaAtPoint(const zkAASFile* file, const zkVec3& origin);
int AASFileReachableAreaNearPoint(const zkAASFile* file, const zkVec3& origin, const zkBounds& searchBounds,
                                  int areaFlags, int excludeTravelFlags);
int AASFileReachableAreaInBounds(const zkAASFile* file, const zkBounds& bounds, int areaFlags,
                                 int excludeTravelFlags);
void AASFilePushPointIntoArea(const zkAASFile* file, int areaNum, zkVec3& point);
bool AASFileTrace(const zkAASFile* file, aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end);
void AASFilePrintInfo(const zkAASFile* file);

#endif
