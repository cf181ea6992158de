#ifndef RENDERER_IMAGE_INTRINSICIMAGES_H
#define RENDERER_IMAGE_INTRINSICIMAGES_H

// The generators of the images the engine makes itself: neutral colours
// and normals, lookup ramps, light and fog falloffs, the normalisation cube
// map and placeholders for the images code fills at run time. Each depends
// only on the values it reads, so a reload regenerates the same pixels.

class zkImage;

void GenAmbientNormalImage(zkImage* image);
void GenSpecularTableImage(zkImage* image);
void GenNormalCubeImage(zkImage* image);
void GenDefaultImage(zkImage* image);
void GenWhiteImage(zkImage* image);
void GenBlackImage(zkImage* image);
void GenFlatNormalImage(zkImage* image);
void GenRampImage(zkImage* image);
void GenAlphaNotchImage(zkImage* image);
void GenFogImage(zkImage* image);
void GenFogEnterImage(zkImage* image);
void GenNoFalloffImage(zkImage* image);
void GenQuadraticImage(zkImage* image);
void GenScratchImage(zkImage* image);
void GenRenderTargetImage(zkImage* image);
void GenDepthImage(zkImage* image);
void GenThresholdNoiseImage(zkImage* image);

#endif
