// Entity operations whose work is built later: damage, effects and
// replicated events, GUIs and reactions, animation hooks, deformation and
// debug output. Until then each does the neutral thing.

#include "game/Entity.h"
#include "game/GameLocal.h"
#include "ui/UserInterface.h"

// --- damage and health (interim: the last hit is only noted) ---

wqWoundManagerRenderEntity* zkEntity::CreateWoundManager() const { return nullptr; }

wqWoundManagerRenderEntity* zkEntity::GetWoundManager() {
    if (woundManager == nullptr) {
        woundManager = CreateWoundManager();
    }
    return woundManager;
}

void zkEntity::SetHealth(int newHealth) { health = newHealth; }

float zkEntity::GetHealthFraction() const {
    const int most = GetMaxHealth();
    return most > 0 ? static_cast<float>(health) / static_cast<float>(most) : 0.0f;
}

bool zkEntity::CanBeDamagedFrom(const zkVec3& origin, zkVec3& damagePoint) {
    (void)origin;
    const zkBounds& absBounds = physics->GetAbsBounds();
    damagePoint = (absBounds.min + absBounds.max) * 0.5f;
    return true;
}

void zkEntity::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    (void)inflictor;
    (void)location;
    lastDamageDef = damageDefName;
    lastDamageScale = damageScale;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
}

void zkEntity::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                               bool broadcast) {
    (void)collision;
    (void)velocity;
    (void)damageDefName;
    (void)broadcast;
}

void zkEntity::DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) {
    (void)victim;
    (void)inflictor;
    (void)damage;
}

bool zkEntity::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    return false;
}

void zkEntity::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
}

void zkEntity::AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                                   int damageDefIndex, const zkMaterial* material) {
    (void)jointNum;
    (void)origin;
    (void)normal;
    (void)dir;
    (void)damageDefIndex;
    (void)material;
}

void zkEntity::DamageEntity(zkEntity* target, const char* damageDefName) {
    (void)target;
    (void)damageDefName;
}

void zkEntity::DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay) {
    (void)target;
    (void)damageDefName;
    (void)delay;
}

// --- effects and replicated events (none spawn or travel yet) ---

zkEntity* zkEntity::SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                            bool spawnAsClient) {
    (void)fxName;
    (void)origin;
    (void)axis;
    (void)info;
    (void)spawnAsClient;
    return nullptr;
}

bool zkEntity::ProcessEventOnClients(const zkEventDef* event) {
    (void)event;
    return false;
}

bool zkEntity::ProcessDeclEventOnClients(int declType, const char* declName, const zkEventDef* event) {
    (void)declType;
    (void)declName;
    (void)event;
    return false;
}

void zkEntity::ProcessFxEvent(const char* fxName, const zkEventDef* event) {
    (void)fxName;
    (void)event;
}

bool zkEntity::ProcessEntityDefEventOnClients(const char* name, const zkEventDef* event) {
    (void)name;
    (void)event;
    return false;
}

bool zkEntity::ProcessBeamEventOnClients(const char* name, const zkEventDef* event) {
    (void)name;
    (void)event;
    return false;
}

void zkEntity::SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                                const zkEventDef* event, bool broadcast) {
    (void)fxName;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
    (void)broadcast;
}

void zkEntity::SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                             const zkEventDef* event, bool broadcast) {
    (void)prefix;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
    (void)broadcast;
}

void zkEntity::SpawnFxFromKey(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                              const zkEventDef* event) {
    (void)prefix;
    (void)origin;
    (void)axis;
    (void)info;
    (void)event;
}

void zkEntity::ProcessFxEventFromKey(const char* prefix, const zkEventDef* event) {
    (void)prefix;
    (void)event;
}

// --- GUIs and reactions ---

void zkEntity::ApplyGuiSpawnParms(zkUserInterface* gui, const zkDict* args) {
    for (const zkDictPair* pair = args->MatchPrefix("gui_parm"); pair != nullptr;
         pair = args->MatchPrefix("gui_parm", pair)) {
        gui->SetStateString(pair->GetKey(), pair->GetValue());
    }
    gui->SetStateBool("noninteractive", args->GetInt("gui_noninteractive", "0") != 0);
    gui->StateChanged(gameLocal.time, false);
    gui->RunOnStartup();
}

void zkEntity::CreateGui(const char* key, zkUserInterface** slot) {
    (void)key;
    (void)slot;
}

void zkEntity::LoadGuis() {}

bool zkEntity::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    (void)src;
    return false;
}

void zkEntity::LoadReactions() {}

// --- animation hooks (the animated entity answers them) ---

int zkEntity::GetChannelForAnim(const char* animName) const {
    (void)animName;
    return 0;
}

int zkEntity::GetChannelByName(const char* key) const {
    (void)key;
    return -1;
}

const char* zkEntity::GetChannelNameForAnim(const char* animName) const {
    (void)animName;
    return "";
}

bool zkEntity::UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view) {
    (void)ent;
    (void)view;
    return false;
}

// --- deformation, tools and debug output ---

void zkEntity::UpdateDeformCallback() {}

void zkEntity::DrawMassInfo() {}

void zkEntity::GetDebugInfo(zkDict& info, int kind) {
    (void)info;
    (void)kind;
}

void zkEntity::OpenEditor() { editorOpened = true; }
