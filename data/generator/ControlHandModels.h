#ifndef DATA_GENERATOR_CONTROLHANDMODELS_H
#define DATA_GENERATOR_CONTROLHANDMODELS_H

// The hand on a control stick that comes up while the player pilots a
// vehicle, as the player sees it: a fist on a short stick standing in a
// socket low in front of the view. Model space is the view's: x ahead, y to
// the left, z up, the eye at the origin.
//
// The stick holds one of nine positions: its row follows the up input
// (pushed down, centre, pulled up) and its column the forward input (tilted
// back, upright, tilted forward). Each position is three animations of one
// length played in step, the stick leaning right, upright and leaning left,
// so the side input picks or blends them.

#include <string>
#include <vector>

struct controlHandAnim_t {
    std::string file;  // under models/demo/
    std::string text;
};

std::string MakeControlHandMesh();
// Comes up from below the view, holds the stick upright, drops out of the view.
std::string MakeControlHandRaiseAnim();
std::string MakeControlHandIdleAnim();
std::string MakeControlHandPutAwayAnim();
// The 27 stick poses: "control_hand_<row>_<column>_<side>.md5anim" with row bottom, center or top, column
// backward, center or forward and side right, center or left.
std::vector<controlHandAnim_t> MakeControlHandPositionAnims();

#endif
