// Brushes: allocation, copies, side windings, bounds and splitting.

#include <cmath>

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"

// Creates, copies, measures and splits convex brushes, each a list of sides whose planes are
// numbers into dmapGlobals.mapPlanes and face outwards. CreateBrushWindings derives the side
// polygons from the planes, and BoundBrush takes the box from those polygons. SplitBrush cuts a
// brush in two and uses BoundBrush and BrushVolume to discard parts that are too small. A side
// owns its winding, which is null when the other planes leave nothing of it, so the measuring code
// skips such sides.
brushPtr AllocBrush(int numSides) {
    auto brush = std::make_unique<dmapBrush_t>();
    brush->sides.resize(static_cast<size_t>(numSides));
    brush->bounds.Clear();
    return brush;
}

// The windings are duplicated, but sourceBrush is passed on as it is, so a fragment of a fragment
// still points at the same source. Visible hulls aren't copied.
brushPtr CopyBrush(const dmapBrush_t& brush) {
    brushPtr copy = AllocBrush(0);
    copy->sourceBrush = brush.sourceBrush;
    copy->entityNum = brush.entityNum;
    copy->brushNum = brush.brushNum;
    copy->contents = brush.contents;
    copy->opaque = brush.opaque;
    copy->bounds = brush.bounds;
    copy->sides.resize(brush.sides.size());
    for (size_t i = 0; i < brush.sides.size(); i++) {
        const dmapSide_t& from = brush.sides[i];
        dmapSide_t& to = copy->sides[i];
        to.planeNum = from.planeNum;
        to.material = from.material;
        to.texVec[0] = from.texVec[0];
        to.texVec[1] = from.texVec[1];
        if (from.winding) {
            to.winding.reset(from.winding->Copy());
        }
    }
    return copy;
}

// False when the box leaves the world limits or has no thickness on some axis; a brush from z = 8
// to z = 8 fails. The bounds are overwritten either way.
bool BoundBrush(dmapBrush_t& brush) {
    brush.bounds.Clear();
    for (const dmapSide_t& side : brush.sides) {
        if (!side.winding) {
            continue;
        }
        for (int j = 0; j < side.winding->numPoints; j++) {
            brush.bounds.AddPoint(side.winding->p[j].ToVec3());
        }
    }
    for (int i = 0; i < 3; i++) {
        if (brush.bounds.min[i] < -MAX_WORLD_COORD || brush.bounds.max[i] > MAX_WORLD_COORD ||
            brush.bounds.min[i] >= brush.bounds.max[i]) {
            return false;
        }
    }
    return true;
}

// Each side starts as a large polygon on its plane and is cut down by the planes of the other
// sides. The result is that of BoundBrush, so false marks a degenerate or oversized brush.
bool CreateBrushWindings(dmapBrush_t& brush) {
    const zkDmapPlaneSet& planes = dmapGlobals.mapPlanes;
    for (size_t i = 0; i < brush.sides.size(); i++) {
        dmapSide_t& side = brush.sides[i];
        const zkPlane& plane = planes[side.planeNum];
        windingPtr w(new zkWinding);
        w->InitFromPlane(plane.Normal(), -plane.d);
        for (size_t j = 0; j < brush.sides.size() && w; j++) {
            // For a side facing exactly the other way, the clipping plane would be the very plane
            // this winding lies in.
            if (i == j || brush.sides[j].planeNum == OppositePlane(side.planeNum)) {
                continue;
            }
            // The planes face outwards, so clipping with the opposite one keeps the inside. Clip
            // takes over the winding and may return null, which ends the loop and leaves the side
            // without one.
            w.reset(w.release()->Clip(planes[OppositePlane(brush.sides[j].planeNum)], 0.0f, false));
        }
        side.winding = std::move(w);
    }
    return BoundBrush(brush);
}

// Adds up pyramids from one corner to every side, each a third of area times height. In a cube of
// edge 2 the three sides at the corner add 0 and the other three add 4 * 2 = 8 each; 24 / 3 gives
// 8.
float BrushVolume(const dmapBrush_t& brush) {
    size_t first = 0;
    while (first < brush.sides.size() && !brush.sides[first].winding) {
        first++;
    }
    if (first == brush.sides.size()) {
        return 0.0f;
    }
    const zkVec3 corner = brush.sides[first].winding->p[0].ToVec3();
    float volume = 0.0f;
    for (size_t i = first; i < brush.sides.size(); i++) {
        const dmapSide_t& side = brush.sides[i];
        if (!side.winding) {
            continue;
        }
        // The corner lies behind or on every outward plane, so the sign is turned to get a height.
        const float d = -dmapGlobals.mapPlanes[side.planeNum].Distance(corner);
        volume += side.winding->GetArea() * d;
    }
    return volume / 3.0f;
}

namespace {

// The largest distances in front of and behind the plane over all side points.
void BrushPlaneExtents(const dmapBrush_t& brush, const zkPlane& plane, float& dFront, float& dBack) {
    // Starting at zero keeps dFront from going negative and dBack from going positive: a brush 2
    // to 10 units in front gives 10 and 0.
    dFront = 0.0f;
    dBack = 0.0f;
    for (const dmapSide_t& side : brush.sides) {
        if (!side.winding) {
            continue;
        }
        for (int j = 0; j < side.winding->numPoints; j++) {
            const float d = plane.Distance(side.winding->p[j].ToVec3());
            dFront = d > dFront ? d : dFront;
            dBack = d < dBack ? d : dBack;
        }
    }
}

}  // namespace

// Leaves the input brush untouched and hands new brushes to the caller. Either result may be null,
// and both are when nothing usable remains.
void SplitBrush(const dmapBrush_t& brush, int planeNum, brushPtr* front, brushPtr* back) {
    front->reset();
    back->reset();
    const zkDmapPlaneSet& planes = dmapGlobals.mapPlanes;
    const zkPlane& plane = planes[planeNum];
    float dFront;
    float dBack;
    BrushPlaneExtents(brush, plane, dFront, dBack);
    // A brush that doesn't reach at least CLIP_EPSILON past the plane isn't cut but copied whole
    // to the other side.
    if (dFront < CLIP_EPSILON) {
        *back = CopyBrush(brush);
        return;
    }
    if (dBack > -CLIP_EPSILON) {
        *front = CopyBrush(brush);
        return;
    }
    // The cut face: the whole splitting plane, clipped to the inside of the brush.
    windingPtr mid(new zkWinding);
    mid->InitFromPlane(plane.Normal(), -plane.d);
    for (size_t i = 0; i < brush.sides.size() && mid; i++) {
        mid.reset(mid.release()->Clip(planes[OppositePlane(brush.sides[i].planeNum)], 0.0f, false));
    }
    // The plane only grazes the brush, so it stays whole. With dFront 3 and dBack -0.5 it goes to
    // the front.
    if (!mid || mid->IsTiny()) {
        // Lies mostly on the side of the point farthest from the plane.
        if (dFront >= -dBack) {
            *front = CopyBrush(brush);
        } else {
            *back = CopyBrush(brush);
        }
        return;
    }
    if (mid->IsHuge()) {
        common->Printf("WARNING: huge winding\n");
    }
    brushPtr parts[2];
    for (brushPtr& part : parts) {
        part = AllocBrush(0);
        part->sourceBrush = brush.sourceBrush;
        part->entityNum = brush.entityNum;
        part->brushNum = brush.brushNum;
        part->contents = brush.contents;
        part->opaque = brush.opaque;
        // The extra place is for the cap that closes the cut.
        part->sides.reserve(brush.sides.size() + 1);
    }
    for (const dmapSide_t& side : brush.sides) {
        if (!side.winding) {
            continue;
        }
        zkWinding* pieces[2] = {nullptr, nullptr};
        side.winding->Split(plane, 0.0f, &pieces[0], &pieces[1]);
        for (int k = 0; k < 2; k++) {
            if (pieces[k] == nullptr) {
                continue;
            }
            dmapSide_t part;
            part.planeNum = side.planeNum;
            part.material = side.material;
            part.texVec[0] = side.texVec[0];
            part.texVec[1] = side.texVec[1];
            part.winding.reset(pieces[k]);
            parts[k]->sides.push_back(std::move(part));
        }
    }
    for (brushPtr& part : parts) {
        if (!BoundBrush(*part)) {
            break;
        }
        // Three sides and the cap added below make four, the fewest that can enclose a volume.
        if (part->sides.size() < 3) {
            part.reset();
        }
    }
    // If just one part survived, its side receives the whole uncut brush, so no volume is lost.
    if (!parts[0] || !parts[1]) {
        common->Printf(!parts[0] && !parts[1] ? "split removed brush\n" : "split not on both sides\n");
        if (parts[0]) {
            *front = CopyBrush(brush);
        }
        if (parts[1]) {
            *back = CopyBrush(brush);
        }
        return;
    }
    for (int k = 0; k < 2; k++) {
        dmapSide_t cap;
        // A cap must face out of its part: the front part lies on the plane's positive side, so
        // its cap faces the opposite way.
        cap.planeNum = k == 0 ? OppositePlane(planeNum) : planeNum;
        // The front cap takes a copy and the back cap the original, so the front one has to be
        // made first.
        cap.winding.reset(k == 0 ? mid->Copy() : mid.release());
        parts[k]->sides.push_back(std::move(cap));
    }
    // The volume is right only once the caps have closed the parts. A sliver dropped here isn't
    // given to the other part.
    for (brushPtr& part : parts) {
        if (BrushVolume(*part) < MIN_BRUSH_VOLUME) {
            part.reset();
        }
    }
    *front = std::move(parts[0]);
    *back = std::move(parts[1]);
}
