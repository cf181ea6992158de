#ifndef DATA_GENERATOR_FIGUREANIMS_H
#define DATA_GENERATOR_FIGUREANIMS_H

// Two animations of the demo figure (models/demo/figure.md5mesh, 13 joints)
// for the hall's animated prop, as md5anim text: "anim1" raises both arms
// sideways over the head and lowers them again, "anim2" bows from the waist
// and straightens up. Each lasts two seconds and ends in the rest pose.

#include <string>

constexpr int FIGURE_ANIM_FRAMES = 49;

std::string MakeFigureArmsRaiseAnim();
std::string MakeFigureBowAnim();

#endif
