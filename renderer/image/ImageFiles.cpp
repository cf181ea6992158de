// The image file dispatcher and the cube-map face loader.

#include "renderer/image/ImageFiles.h"

#include <string>

#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageProcess.h"
#include "renderer/image/ImageProgram.h"

namespace {

// A single image name is routed to a reader by its extension, with other formats tried when the
// first gives nothing. A cube map is built from six such names, each loaded through
// ImageProgram_Load, checked against the first face's size and, for camera views, turned. Both
// loaders clear the caller's outputs before reading, and both use FILE_NOT_FOUND_TIMESTAMP as the
// sign of a missing file. Pixels belong to the caller on success; a failed cube load frees
// whatever it had read.
constexpr size_t MAX_IMAGE_PATH = 255;

// The index is the face number that TurnCameraFace switches on, so the order here and the cases
// there must change together.
const char* const cameraSuffixes[CUBE_FACES] = {"_forward.tga", "_back.tga", "_left.tga",
                                                "_right.tga",   "_up.tga",   "_down.tga"};

// Only the last dot counts: "a.b.tga" with ".jpg" gives "a.b.jpg". Without a dot the whole name is
// kept and the extension is added.
std::string WithExtension(const std::string& name, const char* extension) {
    const size_t dot = name.find_last_of('.');
    return name.substr(0, dot) + extension;
}

// Camera views become cube-map faces: the per-face turns of a camera
// looking forward, back, left, right, up and down.
void TurnCameraFace(uint8_t* pixels, int size, int face) {
    switch (face) {
        case 0:
        case 4:
        case 5:
            R_TransposeSquare(pixels, size);
            break;
        case 1:
            // Transposing and then flipping both ways mirrors the face across its other diagonal:
            // rows ab/cd become ac/bd, then db/ca.
            R_TransposeSquare(pixels, size);
            R_FlipHorizontal(pixels, size, size);
            R_FlipVertical(pixels, size, size);
            break;
        case 2:
            R_FlipVertical(pixels, size, size);
            break;
        case 3:
            R_FlipHorizontal(pixels, size, size);
            break;
        default:
            break;
    }
}

}  // namespace

// Outputs are set to their failure values first, so the early return below leaves them defined.
// Each may be null if the caller does not want it.
void R_LoadImageFile(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp) {
    if (pic != nullptr) {
        *pic = nullptr;
    }
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    if (timestamp != nullptr) {
        *timestamp = FILE_NOT_FOUND_TIMESTAMP;
    }
    std::string path = name;
    if (path.find('.') == std::string::npos) {
        path += ".tga";
    }
    // Four characters or fewer leave no room for a name in front of an extension such as ".tga".
    if (path.size() <= 4) {
        return;
    }
    // Lower case lets the extension tests below match "Wall.TGA"; the readers get the lowered path
    // as well.
    for (char& c : path) {
        c = static_cast<char>(zkStr::CharToLower(static_cast<unsigned char>(c)));
    }
    const std::string extension = path.substr(path.find_last_of('.') + 1);
    long long stamp = FILE_NOT_FOUND_TIMESTAMP;
    // When pixels are wanted, a file that exists but does not decode still counts as nothing, so
    // the next format is tried. Without a pixel request the timestamp alone decides.
    auto nothingYet = [&]() { return (pic != nullptr && *pic == nullptr) || stamp == FILE_NOT_FOUND_TIMESTAMP; };
    if (extension == "tga" || extension == "jpg") {
        if (extension == "tga") {
            LoadTGA(path.c_str(), pic, width, height, &stamp);
            if (nothingYet()) {
                // The path itself changes, but the DDS step swaps the extension again: wall.tga,
                // wall.jpg, wall.dds.
                path = WithExtension(path, ".jpg");
                LoadJPG(path.c_str(), pic, width, height, &stamp);
            }
        } else {
            LoadJPG(path.c_str(), pic, width, height, &stamp);
        }
        if (nothingYet()) {
            LoadDDS(WithExtension(path, ".dds").c_str(), pic, width, height, &stamp);
        }
    } else if (extension == "dds") {
        LoadDDS(path.c_str(), pic, width, height, &stamp);
    }
    if (timestamp != nullptr) {
        *timestamp = stamp;
    }
    if (pic != nullptr && *pic != nullptr && ((width != nullptr && *width < 1) || (height != nullptr && *height < 1))) {
        R_StaticFree(*pic);
        *pic = nullptr;
    }
}

bool R_LoadCubeImages(const char* baseName, cubeFiles_t extensions, uint8_t* pics[CUBE_FACES], int* outSize,
                      long long* timestamp) {
    const char* const* suffixes = extensions == CF_CAMERA ? cameraSuffixes : CUBE_NATIVE_SUFFIXES;
    if (pics != nullptr) {
        for (int i = 0; i < CUBE_FACES; i++) {
            pics[i] = nullptr;
        }
    }
    if (timestamp != nullptr) {
        *timestamp = 0;
    }
    long long newest = 0;
    int size = 0;
    bool ok = true;
    for (int face = 0; face < CUBE_FACES && ok; face++) {
        std::string faceName = std::string(baseName) + suffixes[face];
        if (faceName.size() > MAX_IMAGE_PATH) {
            faceName.resize(MAX_IMAGE_PATH);
        }
        long long faceTime = 0;
        int width = 0;
        int height = 0;
        ImageProgram_Load(faceName.c_str(), pics != nullptr ? &pics[face] : nullptr, &width, &height, &faceTime,
                          nullptr);
        // A missing face fails without a warning; only faces that differ in size are reported
        // below.
        if (faceTime == FILE_NOT_FOUND_TIMESTAMP) {
            ok = false;
            break;
        }
        // Face 0 sets the size from its width, and the height test then applies to it too, so a
        // 256 x 128 first face already fails. Sizes the loader does not fill stay 0 and compare
        // equal.
        if (face == 0) {
            size = width;
        } else if (width != size) {
            ok = false;
        }
        if (height != size) {
            ok = false;
        }
        if (!ok) {
            common->Warning("Mismatched sizes on cube map '%s'", baseName);
            break;
        }
        // The newest of the six times stands for the whole cube, so a later change to one face
        // shows.
        newest = std::max(newest, faceTime);
    }
    // Faces read before the failure are released here and their pointers cleared, so the caller
    // has nothing to free. The timestamp stays at 0.
    if (!ok) {
        if (pics != nullptr) {
            for (int i = 0; i < CUBE_FACES; i++) {
                R_StaticFree(pics[i]);
                pics[i] = nullptr;
            }
        }
        return false;
    }
    // Turning waits until all six faces have passed the size check, because the transpose works on
    // squares only.
    if (pics != nullptr && extensions == CF_CAMERA) {
        for (int face = 0; face < CUBE_FACES; face++) {
            if (pics[face] != nullptr) {
                TurnCameraFace(pics[face], size, face);
            }
        }
    }
    if (outSize != nullptr) {
        *outSize = size;
    }
    if (timestamp != nullptr) {
        *timestamp = newest;
    }
    return true;
}
