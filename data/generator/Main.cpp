// Writes the generated half of the demo data set (pictures, font, sounds, models)
// into the folder given on the command line. The output depends only on the
// fixed seed, so two runs give byte-identical files.

#include <cstdio>
#include <string>

#include "data/generator/ChainLink.h"
#include "data/generator/ControlHandModels.h"
#include "data/generator/FeedbackSounds.h"
#include "data/generator/FigureAnims.h"
#include "data/generator/FontSheets.h"
#include "data/generator/ItemModels.h"
#include "data/generator/LampModels.h"
#include "data/generator/FeedbackPictures.h"
#include "data/generator/Pictures.h"
#include "data/generator/PodSpawnerModels.h"
#include "data/generator/RideModels.h"
#include "data/generator/Sounds.h"
#include "data/generator/Surfaces.h"
#include "data/generator/WalkerModels.h"
#include "data/generator/WeaponModels.h"

namespace {

// Starts the generator that main hands to its own pictures and sounds. Another value here changes
// the bytes of those files but leaves the props as they are, since WriteProps starts from the seed
// below.
constexpr uint32_t SEED = 0x56a7e11u;
// The props draw from a sequence of their own, so they change nothing else.
constexpr uint32_t PROP_SEED = 0x1fe3c0du;

// Turns names relative to the output folder into files and remembers whether anything went wrong.
// A failed write is reported and the run goes on, so one run lists all the files it could not
// write; main asks for the result at the end. Text goes through File, and both picture calls and
// File end in Check.
class zkDataWriter {
public:
    // The folder is kept as given and joined to each name with a slash, so it needs none at its
    // end. Nothing is created or tested here; a wrong folder shows up only when the first write
    // fails.
    explicit zkDataWriter(std::string root) : root(std::move(root)) {}

    // The name comes without an extension, because ".tga" is added here: "lights/demo_spot"
    // becomes lights/demo_spot.tga under the root. withAlpha must be true for a picture whose
    // shape lies in its alpha.
    void Picture(const std::string& name, const zkDataImage& image, bool withAlpha) {
        Check(image.WriteTga(root + "/" + name + ".tga", withAlpha), name + ".tga");
    }

    // A picture read as data, of whatever size the reader wants.
    void DataPicture(const std::string& name, const zkDataImage& image) {
        // Callers get no alpha choice here: the flag is fixed at true, as an empty cell in such a
        // picture is told by its alpha.
        Check(image.WriteDataTga(root + "/" + name + ".tga", true), name + ".tga");
    }

    // Unlike the picture calls this adds no extension, so the name must carry its own.
    void File(const std::string& name, const std::vector<uint8_t>& bytes) {
        Check(WriteDataFile(root + "/" + name, bytes), name);
    }

    // The braces build the byte vector from the string's two iterators, one byte per character. No
    // terminating null is added and line ends stay as they are, which keeps the text the same on
    // every platform up to the write.
    void Text(const std::string& name, const std::string& text) { File(name, {text.begin(), text.end()}); }

    // The one place that records a failure. WriteFont also calls it directly for a font that could
    // not be built, so a failure need not come from the disk. The message gives the name without
    // the root folder.
    void Check(bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "datagen: could not write %s\n", what.c_str());
            failed = true;
        }
    }

    // Covers only what has been attempted so far, so main reads it after the last write.
    bool Failed() const { return failed; }

private:
    std::string root;
    // Set by Check and cleared nowhere: a later success does not hide an earlier failure.
    bool failed = false;
};

// Splits one surface into three pictures that share a name and differ by suffix: "bricks" gives
// bricks_d, bricks_local and bricks_s. Material text that uses them has to follow the same
// suffixes.
void WriteSurface(zkDataWriter& out, const std::string& name, const zkSurfaceMaps& maps) {
    out.Picture("textures/demo/" + name + "_d", maps.diffuse, false);
    out.Picture("textures/demo/" + name + "_local", maps.normal, false);
    out.Picture("textures/demo/" + name + "_s", maps.specular, false);
}

// The same three suffixes as WriteSurface, but in the models folder, so a prop's pictures lie
// beside its .ase file.
void WriteModelSurface(zkDataWriter& out, const std::string& name, const zkSurfaceMaps& maps) {
    out.Picture("models/demo/" + name + "_d", maps.diffuse, false);
    out.Picture("models/demo/" + name + "_local", maps.normal, false);
    out.Picture("models/demo/" + name + "_s", maps.specular, false);
}

// Because the generator is local, this function gives the same files wherever main calls it, and
// main's sequence does not move.
void WriteProps(zkDataWriter& out) {
    // The draws below run in the order crate, canister, energy cell, puff, bounce. Putting a new
    // draw between them changes the ones after it; adding it last keeps the existing files as they
    // were.
    zkDataRandom random(PROP_SEED);
    out.Text("models/demo/crate.ase", MakeCrateAse());
    out.Text("models/demo/canister.ase", MakeCanisterAse());
    out.Text("models/demo/energy_cell.ase", MakeEnergyCellAse());
    out.Text("models/demo/health_spore.ase", MakeHealthSporeAse());
    out.Text("models/demo/security_camera.ase", MakeSecurityCameraAse());
    // Both door leaves come from one builder and differ only in the sign passed, so a change to
    // the builder reaches the two together.
    out.Text("models/demo/door_panel_left.ase", MakeDoorPanelAse(-1.0f));
    out.Text("models/demo/door_panel_right.ase", MakeDoorPanelAse(1.0f));
    out.Text("models/demo/glass_pane.ase", MakeGlassPaneAse());
    WriteModelSurface(out, "crate", MakeCrateSurface(random));
    WriteModelSurface(out, "canister", MakeCanisterSurface(random));
    WriteModelSurface(out, "energy_cell", MakeEnergyCellSurface(random));
    out.Picture("particles/demo_puff", MakeSmokePuff(random), true);
    out.File("sound/demo/item_pickup.wav", WavFile(MakeItemPickup(), SOUND_RATE));
    out.File("sound/demo/prop_bounce.wav", WavFile(MakePropBounce(random), SOUND_RATE));
}

// Takes no generator, and neither do the model writers after it, so moving these calls around in
// main does not shift the random sequence.
void WriteWalker(zkDataWriter& out) {
    out.Text("models/demo/walker.md5mesh", MakeWalkerMesh());
    out.Text("models/demo/walker_pose.md5anim", MakeWalkerPoseAnim());
    out.Text("models/demo/walker_idle.md5anim", MakeWalkerIdleAnim());
    out.Text("models/demo/walker_walk.md5anim", MakeWalkerWalkAnim());
    out.Text("models/demo/walker_head.md5mesh", MakeWalkerHeadMesh());
    out.Text("models/demo/walker_head_idle.md5anim", MakeWalkerHeadIdleAnim());
    out.Text("models/demo/walker_head_blink.md5anim", MakeWalkerHeadBlinkAnim());
    out.Text("models/demo/grunt.md5mesh", MakeGruntMesh());
    out.Text("models/demo/grunt_idle.md5anim", MakeGruntIdleAnim());
    out.Text("models/demo/grunt_walk.md5anim", MakeGruntWalkAnim());
    out.Text("models/demo/grunt_attack.md5anim", MakeGruntAttackAnim());
    out.Text("models/demo/grunt_pain.md5anim", MakeGruntPainAnim());
    out.Text("models/demo/grunt_death.md5anim", MakeGruntDeathAnim());
    out.Text("models/demo/grunt_inspect.md5anim", MakeGruntInspectAnim());
}

void WriteBoltGun(zkDataWriter& out) {
    out.Text("models/demo/boltgun_view.md5mesh", MakeBoltGunViewMesh());
    out.Text("models/demo/boltgun_raise.md5anim", MakeBoltGunRaiseAnim());
    out.Text("models/demo/boltgun_idle.md5anim", MakeBoltGunIdleAnim());
    out.Text("models/demo/boltgun_fire.md5anim", MakeBoltGunFireAnim());
    out.Text("models/demo/boltgun_reload.md5anim", MakeBoltGunReloadAnim());
    out.Text("models/demo/boltgun_lower.md5anim", MakeBoltGunLowerAnim());
    // The variant's name both picks the mesh and names the file, so a new entry in the list is
    // written without a change here. Variants get only a mesh; the animations above are written
    // once, under the boltgun name.
    for (const std::string& name : GunVariantNames()) {
        out.Text("models/demo/" + name + "_view.md5mesh", MakeGunVariantViewMesh(name));
    }
}

void WriteControlHand(zkDataWriter& out) {
    out.Text("models/demo/control_hand.md5mesh", MakeControlHandMesh());
    out.Text("models/demo/control_hand_raise.md5anim", MakeControlHandRaiseAnim());
    out.Text("models/demo/control_hand_idle.md5anim", MakeControlHandIdleAnim());
    out.Text("models/demo/control_hand_putaway.md5anim", MakeControlHandPutAwayAnim());
    // Here the file name comes with the animation itself. It has to include the extension, since
    // neither this loop nor Text adds one.
    for (const controlHandAnim_t& anim : MakeControlHandPositionAnims()) {
        out.Text("models/demo/" + anim.file, anim.text);
    }
}

void WriteRides(zkDataWriter& out) {
    out.Text("models/demo/cart.md5mesh", MakeCartMesh());
    out.Text("models/demo/cart_pose.md5anim", MakeCartPoseAnim());
    out.Text("models/demo/rail_ride.md5mesh", MakeRailRideMesh());
    out.Text("models/demo/rail_ride_pose.md5anim", MakeRailRidePoseAnim());
    out.Text("models/demo/rail_ride_run.md5anim", MakeRailRideRunAnim());
}

void WritePodSpawner(zkDataWriter& out) {
    out.Text("models/demo/pod_spawner.md5mesh", MakePodSpawnerMesh());
    out.Text("models/demo/pod_spawner_idle.md5anim", MakePodSpawnerIdleAnim());
    out.Text("models/demo/pod_spawner_spawn.md5anim", MakePodSpawnerSpawnAnim());
    out.Text("models/demo/pod_spawner_pain.md5anim", MakePodSpawnerPainAnim());
}

// Writes each point size as a pair with one base name: 24 gives fonts/english_24.tga for the glyph
// sheet and fonts/english_24.fontdat for its table.
void WriteFont(zkDataWriter& out) {
    for (int pointSize : {12, 24, 48}) {
        // Declared inside the loop so that each size starts with an empty sheet and table, with
        // nothing carried over from the size before.
        zkFontSize size;
        const std::string name = "fonts/english_" + std::to_string(pointSize);
        if (!BuildFontSize(pointSize, size)) {
            // A size that does not fit is reported through the same flag as a failed write, so the
            // run still ends with an error. Skipping the rest of the pass keeps a half-built sheet
            // from being written, and the other sizes still get their turn.
            out.Check(false, name + " (the glyphs do not fit one sheet)");
            continue;
        }
        out.Picture(name, size.sheet, true);
        out.File(name + ".fontdat", size.table);
    }
}

}  // namespace

// Exit codes: 2 for a wrong command line, 1 when at least one file failed, 0 when all were
// written.
int main(int argc, char** argv) {
    // argc counts the program's own name, so 2 means exactly one argument. A folder name with
    // spaces must be quoted or it arrives as several.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output base folder>\n", argv[0]);
        return 2;
    }
    zkDataWriter out(argv[1]);
    // One generator runs through the whole function, so the order of the calls that take it is
    // part of the output. Each statement below uses it in a single argument; two uses in one
    // argument list would leave their order to the compiler and could change the files between
    // builds.
    zkDataRandom random(SEED);

    WriteSurface(out, "bricks", MakeBricks(random));
    WriteSurface(out, "tiles", MakeTiles(random));
    WriteSurface(out, "metal", MakeMetal(random));
    WriteSurface(out, "plaster", MakePlaster(random));
    // The ladder draws nothing, so unlike the four surfaces above it could move freely.
    WriteSurface(out, "ladder", MakeLadder());

    out.Picture("lights/demo_spot", MakeLightSpot(), false);
    out.Picture("lights/demo_falloff", MakeLightFalloff(), false);
    out.Picture("textures/demo/beam", MakeBeamGlow(), false);
    out.Picture("textures/demo/sky", MakeSky(), false);
    // Written with alpha, unlike the sky and the beam: the corona has one colour all over and its
    // disc and halo exist only in the alpha.
    out.Picture("textures/demo/corona", MakeSunCorona(), true);

    out.Picture("guis/assets/white", MakeWhite(), true);
    out.Picture("guis/assets/mainmenu/background", MakeMenuBackground(random), false);
    out.Picture("guis/assets/mainmenu/button", MakeButtonFrame(), true);
    // The splash builds a menu background of its own from the same generator, after the menu's
    // picture has drawn from it, so swapping the two lines would change both files.
    out.Picture("guis/assets/loading/loading", MakeSplash(random), false);
    out.Picture("guis/assets/loading/loading_left", MakeLoadingSide(LOADING_LEFT), false);
    out.Picture("guis/assets/loading/loading_right", MakeLoadingSide(LOADING_RIGHT), false);
    out.Picture("guis/assets/loading/loading_top", MakeLoadingSide(LOADING_TOP), false);
    out.Picture("guis/assets/loading/loading_bottom", MakeLoadingSide(LOADING_BOTTOM), false);
    out.Picture("guis/assets/guicursor_arrow", MakeArrowCursor(), true);
    out.Picture("guis/assets/guicursor_hand", MakeHandCursor(), true);
    out.Picture("guis/assets/guicursor_menu", MakeMenuCursor(), true);
    out.Picture("guis/assets/scrollbarv", MakeScrollbarTrack(), true);
    out.Picture("guis/assets/scrollbar_thumb", MakeScrollbarThumb(), true);
    out.Picture("guis/assets/scrollbarv_cap", MakeScrollbarCap(), true);
    // Each pixel of this 9 by 12 picture stands for one cell of the board, so it takes the data
    // route instead of Picture.
    out.DataPicture("guis/assets/bustout/level1", MakeBrickBoard());
    out.Picture("guis/assets/ssd/crosshair", MakeCrosshair(), true);
    // What a hit shows the player: the hurt vignette, the heavy hit's wash, the splash a hit leaves and the
    // marks that point towards an attacker.
    out.Picture("textures/decals/hurtview", MakeHurtVignette(), true);
    out.Picture("textures/decals/painview", MakePainWash(), true);
    out.Picture("textures/decals/hitsplash", MakeHitSplash(), true);
    out.Picture("textures/interface/directionaldamageleft", MakeDamageArcLeft(), true);
    out.Picture("textures/interface/directionaldamagefront", MakeDamageArcFront(), true);

    WriteFont(out);

    out.File("sound/demo/menu_click.wav", WavFile(MakeClick(random), SOUND_RATE));
    // The hum is made at a rate of its own. The rate given to WavFile must be the one the samples
    // were made for, or the sound plays at the wrong pitch and length.
    out.File("sound/demo/hum.wav", WavFile(MakeHum(), HUM_RATE));
    out.File("sound/demo/door_slide.wav", WavFile(MakeDoorSlide(), SOUND_RATE));
    out.File("sound/demo/door_stop.wav", WavFile(MakeDoorStop(), SOUND_RATE));
    out.File("sound/demo/lift_move.wav", WavFile(MakeLiftMove(), SOUND_RATE));
    out.File("sound/demo/lamp_break.wav", WavFile(MakeLampBreak(random), SOUND_RATE));

    out.Text("models/demo/lamp.ase", MakeLampAse());
    out.Text("models/demo/lamp_broken.ase", MakeBrokenLampAse());
    out.Text("models/demo/switch_plate.ase", MakeSwitchPlateAse());
    out.Text("models/demo/console.ase", MakeConsoleAse());
    out.File("sound/demo/thud.wav", WavFile(MakeThud(), SOUND_RATE));
    // The badly hurt player's heartbeat.
    out.File("sound/demo/heartbeat.wav", WavFile(MakeHeartbeat(), SOUND_RATE));
    // An actor's pain cries, small to huge, and its footstep.
    out.File("sound/demo/pain_small.wav", WavFile(MakePainCry(330.0f, 0.25f, random), SOUND_RATE));
    out.File("sound/demo/pain_medium.wav", WavFile(MakePainCry(260.0f, 0.35f, random), SOUND_RATE));
    out.File("sound/demo/pain_large.wav", WavFile(MakePainCry(200.0f, 0.5f, random), SOUND_RATE));
    out.File("sound/demo/pain_huge.wav", WavFile(MakePainCry(150.0f, 0.7f, random), SOUND_RATE));
    // The last draw from main's generator. A new random sound or picture placed after this line
    // leaves all the earlier files unchanged.
    out.File("sound/demo/footstep.wav", WavFile(MakeFootstep(random), SOUND_RATE));
    // The hall jukebox's two songs.
    out.File("sound/demo/song1.wav", WavFile(MakeJukeboxSong(392.0f, 3), SOUND_RATE));
    out.File("sound/demo/song2.wav", WavFile(MakeJukeboxSong(523.0f, 2), SOUND_RATE));
    // The lead-in of the player's spirit walk: a longer rising run.
    out.File("sound/demo/spirit_leadin.wav", WavFile(MakeJukeboxSong(330.0f, 4), SOUND_RATE));

    WriteProps(out);

    // Six links of 16 make the vault's 96-unit chain.
    out.File("models/demo/chain_link.ase", MakeChainLinkAse(16.0f, 6.0f));
    WriteWalker(out);
    WriteBoltGun(out);
    WriteControlHand(out);
    WriteRides(out);
    WritePodSpawner(out);

    // The hall's animated prop plays these on the demo figure.
    out.Text("models/demo/figure_anim1.md5anim", MakeFigureArmsRaiseAnim());
    out.Text("models/demo/figure_anim2.md5anim", MakeFigureBowAnim());

    // The multiplayer announcer and voice lines.
    for (const feedbackSound_t& sound : MakeFeedbackSounds()) {
        // The path already holds folder and extension, so a new entry in the list decides for
        // itself where it lands under the root.
        out.File(sound.path, WavFile(sound.samples, SOUND_RATE));
    }

    // A run that ends with 1 has still written whatever it could, so the folder may be partly
    // filled; a build step should go by the exit code and not by the files' presence.
    return out.Failed() ? 1 : 0;
}
