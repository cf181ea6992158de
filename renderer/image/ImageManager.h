#ifndef RENDERER_IMAGE_IMAGEMANAGER_H
#define RENDERER_IMAGE_IMAGEMANAGER_H

// Owns every image record: the list in creation order (an image's index is
// its listImages number), a hash over the names (several records may share
// a name when requested with other filter, wrap or usage settings), the
// level-load bookkeeping that decides which images stay resident across
// maps, and the intrinsic images the back end reads directly.

#include <vector>

#include "baselib/containers/HashIndex.h"
#include "renderer/image/Image.h"

class zkCmdArgs;

class zkImageManager {
public:
    // Images live until Shutdown; materials parsed without a renderer (tools,
    // tests, com_skipRenderer) still make them, and the process end frees those.
    ~zkImageManager() {
        for (zkImage* image : images) {
            delete image;
        }
    }

    void Init();
    void Shutdown();

    zkImage* AllocImage(const char* name);
    zkImage* ImageFromFile(const char* name, imageFilter_t filter, imageRepeat_t repeat, imageUsage_t usage,
                           cubeFiles_t cubeMap = CF_2D);
    zkImage* ImageFromFunction(const char* name, imageGenerator_t generator);
    zkImage* FindImage(const char* name);
    zkImage* ScratchImage(const char* name, const imageOptions_t* opts, imageFilter_t filter, imageRepeat_t repeat,
                          imageUsage_t usage);

    void BeginLevelLoad();
    void EndLevelLoad();
    int NumImagesToLoad() const;
    void PurgeAllImages();
    void ReloadAllImages(bool all);
    // Writes "<base>_images.txt" under fs_savepath; returns the total bytes.
    int PrintMemInfo(const char* fileBase);
    void CreateIntrinsicImages();

    // Name normalisation: without `fullTable` only the ".tga" removal, the
    // separators and the "#__" cut of '_' names (what intrinsic names get).
    static zkStr NormalizeImageName(const char* name, bool fullTable);

    const std::vector<zkImage*>& Images() const { return images; }
    // For every record, whether a record after it has the same name in any
    // case: one pass over the list, whatever the hash's chain lengths.
    std::vector<bool> NamesRecurringLater() const;
    bool InsideLevelLoad() const { return insideLevelLoad; }

    zkImage* defaultImage = nullptr;
    zkImage* flatNormalMap = nullptr;
    zkImage* alphaNotchImage = nullptr;
    zkImage* whiteImage = nullptr;
    zkImage* blackImage = nullptr;
    zkImage* noFalloffImage = nullptr;
    zkImage* fogImage = nullptr;
    zkImage* fogEnterImage = nullptr;
    zkImage* scratchImage = nullptr;
    zkImage* scratchImage2 = nullptr;
    zkImage* accumImage = nullptr;
    zkImage* glowScreenImage = nullptr;
    zkImage* glowCompositeImage = nullptr;
    zkImage* currentRenderImage = nullptr;
    zkImage* currentDepthImage = nullptr;
    zkImage* bloomRingImage = nullptr;  // the bloom's half-resolution glow
    zkImage* occludedSceneImage = nullptr;  // the picture with ambient occlusion, drawn for the bloom to read
    zkImage* currentRenderImage2 = nullptr;
    zkImage* loadingImage = nullptr;
    zkImage* loadingImage2 = nullptr;
    zkImage* cinematicImage = nullptr;
    zkImage* ambientNormalMap = nullptr;
    zkImage* specularTableImage = nullptr;
    zkImage* normalCubeMapImage = nullptr;
    zkImage* rampImage = nullptr;
    zkImage* alphaRampImage = nullptr;

private:
    zkImage* FindInChain(const zkStr& name) const;
    void MakeResident(zkImage* image);

    std::vector<zkImage*> images;
    zkHashIndex imageHash;
    bool insideLevelLoad = false;
};

extern zkImageManager* imageManager;

void R_ListImages_f(const zkCmdArgs& args);
void R_ReloadImages_f(const zkCmdArgs& args);
void R_CombineCubeImages_f(const zkCmdArgs& args);

#endif
