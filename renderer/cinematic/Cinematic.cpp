#include "renderer/cinematic/Cinematic.h"

#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/cinematic/CinematicLocal.h"
#include "renderer/cinematic/RoQTables.h"

namespace {

constexpr float MS_PER_SECOND = 1000.0f;

}  // namespace

bool zkCinematic::InitFromFile(const char*, bool) {
    return false;
}

int zkCinematic::AnimationLength() {
    return 0;
}

cinematicFrame_t zkCinematic::ImageForTime(int) {
    return {};
}

void zkCinematic::Close() {}

void zkCinematic::ResetTime(int) {}

zkCinematic* zkCinematic::Alloc() {
    return new zkCinematicLocal;
}

void zkCinematic::InitCinematic() {
    RoQ_BuildTables();
}

void zkCinematic::ShutdownCinematic() {
    RoQ_FreeTables();
}

int R_PrimaryViewTimeMs() {
    const frameView_t* view = renderSystemLocal.mainView;
    return view != nullptr ? static_cast<int>(view->timeSeconds * MS_PER_SECOND) : -1;
}
