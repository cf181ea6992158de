// Material deforms of ambient draw surfaces: the deform routines get the
// evaluated registers and the viewer in the surface's space, and their
// geometry replaces the surface's for this view.

#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/geometry/Deform.h"
#include "renderer/material/Material.h"

void R_ApplyDeform(viewSurface_t* surf) {
    const zkMaterial* material = surf->material;
    if (material == nullptr || material->deform == DEFORM_NONE || r_skipDeforms.GetBool()) {
        return;
    }
    const frameView_t* view = renderSystemLocal.currentView;
    deformInput_t input{};
    input.kind = static_cast<deformKind_t>(material->deform);
    for (int i = 0; i < 3; i++) {
        input.registers[i] = surf->registers != nullptr ? surf->registers[material->deformRegisters[i]] : 0.0f;
    }
    input.table = material->deformTable;
    input.receivesLighting = material->GetNumStages() != material->numAmbientStages;
    input.view = R_DeformViewInSpace(view->renderView.viewOrigin, view->renderView.viewAxis, surf->entity->modelMatrix,
                                     view->isMirror);
    if (triSurface_t* deformed = R_DeformSurface(surf->geometry, input)) {
        surf->geometry = deformed;
    }
}
