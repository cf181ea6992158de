// Stand-in declaration manager: knows no declaration file, so every material
// is a default one, made on request and kept until shutdown.

#include "framework/standins/DeclManagerStandin.h"

#include "baselib/containers/List.h"

namespace {

class zkDeclManagerStandin : public zkDeclManager {
public:
    ~zkDeclManagerStandin() override { Shutdown(); }

    void Init() override {}
    void Shutdown() override {
        for (int i = 0; i < materials.Num(); i++) {
            delete materials[i];
        }
        materials.Clear();
    }
    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override {
        for (int i = 0; i < materials.Num(); i++) {
            if (zkStr::CompareNoCase(materials[i]->GetName(), name) == 0) {
                return materials[i];
            }
        }
        if (!makeDefault) {
            return nullptr;
        }
        materials.Append(new zkMaterial(name, DS_DEFAULTED));
        return materials[materials.Num() - 1];
    }

private:
    zkList<zkMaterial*> materials;
};

zkDeclManagerStandin declManagerStandin;

}  // namespace

zkDeclManager* declManager = &declManagerStandin;
