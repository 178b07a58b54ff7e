/*
 * Plays a real-time cutscene as its base does and, when the current save slot holds at least
 * MIN_PRESENTS presents, keeps a cap agent on the dog among the scene's bindings. InitRtc finds
 * the dog's binding by LOD name. Each Update first creates the cap (PutCapOn) while none exists,
 * then copies the dog's world matrix, combined with its head bone's when one was found, into the
 * cap's (FollowHead), and gives the cap the dog's ground lighting. The head bone link is looked up
 * only on the first cap creation and reused afterwards. Stop deletes the cap agent before the base
 * stops playing.
 */
#include "Actors/BasicRtcPlayer_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/Game_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"

namespace {

Game_Z* MainGame()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    // Null when there is no script manager, so every caller must check the game before using it.
    return sm ? (Game_Z*)sm->GetMainGame() : nullptr;
}

Lod_Z* LodOf(Node_Z* node)
{
    Object_Z* o = node ? (Object_Z*)node->GetObject() : nullptr;
    // The geometry type is tested before the cast, so a null node, a node without an object or any
    // non-LOD object all give null.
    return (o && o->GetGeometryType() == OBJECT_LOD) ? dynamic_cast<Lod_Z*>(o) : nullptr;
}

} // namespace

BasicRtcPlayer_Z::~BasicRtcPlayer_Z()
{
    // Only drops the handles; the cap agent itself is deleted from the game in Stop, not here.
    for (BoneLink& l : m_BoneLinks) l.bone = Node_ZHdl();
    m_CapAgent = Agent_ZHdl();
}

int BasicRtcPlayer_Z::MarkHandles()
{
    // When the base refuses, none of this player's own handles are marked.
    if (!RtcPlayer_Z::MarkHandles()) return 0;
    if (BaseObject_Z* a = m_CapAgent) a->MarkHandles();
    for (BoneLink& l : m_BoneLinks)
        if (BaseObject_Z* b = l.bone) b->MarkHandles();
    return 1;
}

void BasicRtcPlayer_Z::InitRtc(const World_ZHdl& world, const Rtc_ZHdl& rtc, RtcAgent_ZHdl agent, long viewport)
{
    RtcPlayer_Z::InitRtc(world, rtc, agent, viewport);
    LevelAgent_Z* level = GetGameLevelAgent();
    const u8 presents = level ? level->GetCurrentSaveState()->GetCurrentSlot().GetPresents() : 0;
    // Below the threshold the dog flag is left as it is, so no cap is ever made for this cutscene.
    if (presents < MIN_PRESENTS) return;
    m_bDogPresent = 0;
    const Name_Z dog("Pommet");
    // If several bindings carry the dog's name, the last one wins.
    for (s32 i = 0; i < m_Bindings.GetSize(); ++i) {
        Lod_Z* lod = LodOf(m_Bindings[i].m_Node);
        if (lod && lod->GetName() == dog) {
            m_bDogPresent = 1;
            m_nDogBinding = i;
        }
    }
}

void BasicRtcPlayer_Z::Update(f32 dt)
{
    RtcPlayer_Z::Update(dt);
    if (!m_bDogPresent) return;
    Node_Z* dog = BindingNode(m_nDogBinding);
    // A binding without a node yet is retried on the next frame.
    if (!dog) return;
    // PutCapOn can leave the handle invalid (no main game), so the second test is needed before
    // following the head.
    if (!m_CapAgent.IsValid()) PutCapOn(dog);
    if (m_CapAgent.IsValid()) FollowHead(dog);
}

void BasicRtcPlayer_Z::PutCapOn(Node_Z* dog)
{
    Game_Z* game = MainGame();
    if (!game) return;
    Lod_Z* lod = LodOf(dog);
    LodData_Z* data = lod ? dynamic_cast<LodData_Z*>((ObjectDatas_Z*)dog->GetObjectDatas()) : nullptr;
    // A skeleton is looked for only in LOD data flagged as animated; otherwise the head link stays
    // empty.
    Skel_Z* skel = (data && (lod->GetLodFlags() & Lod_Z::LODFLAG_ANIMATED)) ? dynamic_cast<Skel_Z*>(data->GetLevelData(0)) : nullptr;
    // The dog's node is passed as the new agent's father, so the cap is created under the dog.
    m_CapAgent = game->CreateAgentForSystemObject(Name_Z("DetectiveCap"), Name_Z(), Node_ZHdl(dog->GetHandle()));
    Agent_Z* cap = m_CapAgent;
    Node_Z* capNode = cap ? (Node_Z*)cap->GetNode() : nullptr;
    if (!capNode) return;
    // The local transform is set to identity; FollowHead then writes the cap's world matrix
    // directly.
    capNode->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
    capNode->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    capNode->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
    capNode->SetFlags(capNode->GetFlags() & ~u32(NODE_NOT_DRAWN));
    // Filled only once: a cap recreated later reuses the head bone found the first time.
    if (m_nBoneLinks == 0) {
        m_nBoneLinks = NB_BONE_LINKS;
        // NOTE: a dog without a skeleton leaves the head link empty; the cap then stays on
        // the dog's node.
        if (skel) {
            m_BoneLinks[HEAD_LINK].bone = skel->FindNodeByName(Name_Z("POM_Head"));
            m_BoneLinks[HEAD_LINK].weight = 0.0f;
            m_BoneLinks[HEAD_LINK].rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

void BasicRtcPlayer_Z::FollowHead(Node_Z* dog)
{
    Agent_Z* cap = m_CapAgent;
    Node_Z* capNode = cap ? (Node_Z*)cap->GetNode() : nullptr;
    Mat4x4* dogWorld = dog->GetWorldMatrix();
    Mat4x4* capWorld = capNode ? capNode->GetWorldMatrix() : nullptr;
    if (!capWorld || !dogWorld) return;
    // The head is used only when the link count reaches HEAD_LINK.
    Node_Z* head = m_nBoneLinks > HEAD_LINK ? (Node_Z*)m_BoneLinks[HEAD_LINK].bone : nullptr;
    Mat4x4* headWorld = head ? head->GetWorldMatrix() : nullptr;
    // With a head bone the cap's matrix combines the dog's and the head's world matrices; without
    // one it copies the dog's.
    if (headWorld) ConcatMat4x4(dogWorld, headWorld, capWorld);
    else *capWorld = *dogWorld;
    // The world matrix was written directly, so the inverse must be recomputed.
    capNode->SetFlags(capNode->GetFlags() | NODE_INV_MATRIX_DIRTY);

    Lod_Z* capLod = LodOf(capNode);
    LodData_Z* capData = capLod ? dynamic_cast<LodData_Z*>((ObjectDatas_Z*)capNode->GetObjectDatas()) : nullptr;
    if (!capData) return;
    LodData_Z* dogData = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)dog->GetObjectDatas());
    // The dog's ground node lights the cap as it lights the dog; without one the cap's lighting
    // data is reset.
    Node_Z* lighting = dogData ? (Node_Z*)dogData->GetGroundNode() : nullptr;
    if (lighting) capData->SetLightingData(capNode, lighting, 1.0f);
    else capData->ResetLightningData(capNode);
}

void BasicRtcPlayer_Z::Stop()
{
    // The handle is cleared after deletion so the next play creates a fresh cap.
    if (m_bDogPresent == 1 && m_CapAgent.IsValid()) {
        if (Game_Z* game = MainGame()) game->DeleteAgentFromSystemObject(m_CapAgent);
        m_CapAgent = Agent_ZHdl();
    }
    RtcPlayer_Z::Stop();
}
