/*
 * Defines the navigation-file manager object and the global pointer through which it is reached.
 */
#include "framework/standins/CollisionStandin.h"

namespace {

class zkAASFileManagerStandin : public zkAASFileManager {};

zkAASFileManagerStandin aasFileManagerStandin;

}  // namespace

zkAASFileManager* AASFileManager = &aasFileManagerStandin;
