// The image console commands: listImages, reloadImages, combineCubeImages.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/SizeUnits.h"
#include "baselib/text/CmdArgs.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/TgaWriter.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/ImageProcess.h"

namespace {

// Each command checks its arguments first and returns with its usage text before doing any work.
// Listing and reloading go through imageManager: listing filters its images into a local vector,
// sorts that copy and prints it, so the manager's own order is untouched. Combining leaves the
// manager alone and works on files: for each frame it loads six faces with R_LoadImageFile, turns
// them, copies them into one strip, writes it with R_WriteTGAFile and frees the faces. No state is
// kept between calls.
constexpr double BYTES_PER_MEGABYTE = BYTES_PER_MB;
constexpr int LINES_PER_SUBTOTAL = 10;
constexpr int MAX_CUBE_FRAMES = 9999;
constexpr const char* LIST_HEADER = "       -w-- -h-- filt -fmt-- wrap  size --name-------\n";

// One selected row. The image is borrowed from the manager and not freed here; index is its place
// in the manager's list, kept because sorting moves the rows.
struct listedImage {
    const zkImage* image;
    int size;
    int index;
};

}  // namespace

// Selection, sorting and printing are separate passes because the subtotal lines need the grand
// total before the first row is printed.
void R_ListImages_f(const zkCmdArgs& args) {
    static const char* const options[] = {"uncompressed", "sorted", "namesort", "unloaded", "duplicated",
                                          "oversized"};
    // Argc counts the command itself, so 2 means exactly one option.
    const char* option = args.Argc() == 2 ? args.Argv(1) : "";
    const bool known = args.Argc() == 1 || std::any_of(std::begin(options), std::end(options), [option](const char* o) {
                           return zkStr::CompareNoCase(option, o) == 0;
                       });
    if (args.Argc() > 2 || !known) {
        common->Printf("usage: listImages [ sorted | namesort | unloaded | duplicated | showOverSized ]\n");
        return;
    }
    const auto is = [option](const char* name) { return zkStr::CompareNoCase(option, name) == 0; };
    const bool sortBySize = is("sorted") || is("oversized");
    const bool sortByName = is("namesort");
    common->Printf("\n%s", LIST_HEADER);

    const std::vector<zkImage*>& images = imageManager->Images();
    // Filled only for the duplicated listing, with one flag per position in images; the loop below
    // must test the option before it indexes this vector.
    const std::vector<bool> recurs = is("duplicated") ? imageManager->NamesRecurringLater() : std::vector<bool>();
    std::vector<listedImage> selected;
    // The sizes are ints, but their sum can pass 2 GB, hence the wider type here and in
    // printedBytes.
    long long totalBytes = 0;
    for (size_t i = 0; i < images.size(); i++) {
        const zkImage* image = images[i];
        // The unloaded listing turns the residency test round; every other mode skips images that
        // are not resident.
        if (is("unloaded") ? image->IsResident() : !image->IsResident()) {
            continue;
        }
        if (is("uncompressed") && (image->opts.format == FMT_DXT1 || image->opts.format == FMT_DXT5)) {
            continue;
        }
        if (is("duplicated") && !recurs[i]) {
            continue;
        }
        selected.push_back({image, image->StorageSize(), static_cast<int>(i)});
        totalBytes += image->StorageSize();
    }
    if (sortBySize) {
        // Largest first, with equal sizes ordered by name: sizes 4, 8 (b) and 8 (a) come out as a,
        // b, 4. Rows equal in both keep the manager's order.
        std::stable_sort(selected.begin(), selected.end(), [](const listedImage& a, const listedImage& b) {
            if (a.size != b.size) {
                return a.size > b.size;
            }
            return zkStr::CompareNoCase(a.image->name.c_str(), b.image->name.c_str()) < 0;
        });
    } else if (sortByName) {
        std::stable_sort(selected.begin(), selected.end(), [](const listedImage& a, const listedImage& b) {
            return zkStr::CompareNoCase(a.image->name.c_str(), b.image->name.c_str()) < 0;
        });
    }
    long long printedBytes = 0;
    int line = 0;
    for (const listedImage& entry : selected) {
        common->Printf("%4i:", entry.index);
        entry.image->Print();
        printedBytes += entry.size;
        line++;
        // Subtotals appear only in sorted listings, after each full ten rows: 25 images give them
        // after rows 10 and 20, and the closing total covers the rest. In size order they show how
        // much the largest images take.
        if ((sortBySize || sortByName) && line % LINES_PER_SUBTOTAL == 0) {
            common->Printf("-------- %5.1f of %5.1f megs --------\n", printedBytes / BYTES_PER_MEGABYTE,
                           totalBytes / BYTES_PER_MEGABYTE);
        }
    }
    common->Printf("%s", LIST_HEADER);
    common->Printf(" %i images (%i total)\n", static_cast<int>(selected.size()), static_cast<int>(images.size()));
    common->Printf(" %5.1f total megabytes of images\n\n\n", totalBytes / BYTES_PER_MEGABYTE);
}

// Without an argument the manager gets false. A single argument has to be "all" in either case;
// another word prints the usage and reloads nothing.
void R_ReloadImages_f(const zkCmdArgs& args) {
    bool all = false;
    if (args.Argc() == 2) {
        if (zkStr::CompareNoCase(args.Argv(1), "all") != 0) {
            common->Printf("USAGE: reloadImages <all>\n");
            return;
        }
        all = true;
    }
    imageManager->ReloadAllImages(all);
}

// Six numbered camera views per frame become one tall strip, faces turned
// into cube-map orientation.
void R_CombineCubeImages_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("usage: combineCubeImages <baseName>\n");
        common->Printf(" combines basename[1-6][0001-9999].tga to basenameCM[0001-9999].tga\n");
        common->Printf(" 1: forward 2:right 3:back 4:left 5:up 6:down\n");
        return;
    }
    const std::string baseName = args.Argv(1);
    // Maps a strip position to the number in the file name, giving the order forward, back, left,
    // right, up, down. With base name "env", frame 7 and position 1, the back view, the file is
    // env30007.tga.
    static const int sideOrder[6] = {1, 3, 4, 2, 5, 6};
    // Stays on for the whole run and is switched off after the loop, which is left only by break
    // or by its count, so the two calls pair up.
    common->SetScreenUpdateOnPrint(true);
    // Frames must be numbered from 1 without gaps: the first incomplete one ends the run, so if
    // frame 12 lacks a face, frame 13 is not tried.
    for (int frame = 1; frame <= MAX_CUBE_FRAMES; frame++) {
        // Cleared for each frame, so the release loop below cannot meet a pointer left from the
        // previous frame.
        uint8_t* faces[6] = {};
        int size = 0;
        bool complete = true;
        for (int position = 0; position < 6 && complete; position++) {
            char name[1024];
            std::snprintf(name, sizeof(name), "%s%i%04i.tga", baseName.c_str(), sideOrder[position], frame);
            common->Printf("reading %s\n", name);
            int width = 0;
            int height = 0;
            R_LoadImageFile(name, &faces[position], &width, &height, nullptr);
            // Every face must be a square of the first face's size.
            if (faces[position] == nullptr || width != height || (position > 0 && width != size)) {
                if (faces[position] != nullptr) {
                    common->Warning("combineCubeImages: %s is not a square of the first face's size", name);
                } else {
                    common->Printf("not found.\n");
                }
                complete = false;
                break;
            }
            // Position 0 sets the size; later faces have already been checked against it, so this
            // changes nothing for them.
            size = width;
            // Positions follow the same view order as TurnCameraFace in ImageFiles.cpp and get the
            // same turns. The two switches have to agree for a combined strip and a camera cube
            // map to be oriented alike.
            switch (position) {
                case 0:
                case 4:
                case 5:
                    R_TransposeSquare(faces[position], size);
                    break;
                case 1:
                    R_TransposeSquare(faces[position], size);
                    R_FlipHorizontal(faces[position], size, size);
                    R_FlipVertical(faces[position], size, size);
                    break;
                case 2:
                    R_FlipVertical(faces[position], size, size);
                    break;
                case 3:
                    R_FlipHorizontal(faces[position], size, size);
                    break;
            }
        }
        if (complete) {
            // The cast makes the whole product size_t, so large faces do not overflow int. A
            // 256-pixel face takes 262144 bytes, and the strip six times that.
            const size_t faceBytes = static_cast<size_t>(size) * size * 4;
            std::vector<uint8_t> strip(faceBytes * 6);
            for (int i = 0; i < 6; i++) {
                // The strip is one face wide, so whole faces can be copied end to end: face i
                // starts at row i * size.
                std::memcpy(strip.data() + i * faceBytes, faces[i], faceBytes);
            }
            char outName[1024];
            std::snprintf(outName, sizeof(outName), "%sCM%04i.tga", baseName.c_str(), frame);
            common->Printf("writing %s\n", outName);
            R_WriteTGAFile(outName, strip.data(), size, size * 6, false, "fs_savepath");
        }
        // Runs for incomplete frames too, since faces read before the failing one still hold
        // pixels. That is why the break for an incomplete frame comes after this loop.
        for (uint8_t* face : faces) {
            R_StaticFree(face);
        }
        if (!complete) {
            break;
        }
    }
    common->SetScreenUpdateOnPrint(false);
}
