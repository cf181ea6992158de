#include "framework/standins/CollisionStandin.h"

namespace {

class zkCollisionModelManagerStandin : public zkCollisionModelManager {};
class zkAASFileManagerStandin : public zkAASFileManager {};

zkCollisionModelManagerStandin collisionModelManagerStandin;
zkAASFileManagerStandin aasFileManagerStandin;

}  // namespace

zkCollisionModelManager* collisionModelManager = &collisionModelManagerStandin;
zkAASFileManager* AASFileManager = &aasFileManagerStandin;
