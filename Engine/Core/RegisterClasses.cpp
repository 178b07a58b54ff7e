// The engine class table: which classes the registry creates by name, under which
// names and bases, in a fixed order (the row index is stored in every handle record).
#include "Core/ClassManager_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/RVLGlobals.h"

#include "Core/ResourceObject_Z.h"
#include "Core/UserDefine_Z.h"
#include "Core/Txt_Z.h"
#include "Core/Xml_Z.h"
#include "Core/EngineParameters.h"
#include "Core/StreamFile_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Render/World_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Node_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/Occluder_Z.h"
#include "Render/CullMask_Z.h"
#include "Render/Light_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Fog_Z.h"
#include "Render/Omni_Z.h"
#include "Render/Emiter_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Render/MaterialObj_Z.h"
#include "Render/MaterialRVL_Z.h"
#include "Render/WarpRVL_Z.h"
#include "Render/InGameObjectsRVL_Z.h"
#include "Render/InGameOrthoObjectsRVL_Z.h"
#include "Geometry/Points_Z.h"
#include "Geometry/PointsDatas_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Geometry/SkelRVL_Z.h"
#include "Geometry/LodRVL_Z.h"
#include "Geometry/LodDataRVL_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/MeshDataRVL_Z.h"
#include "Geometry/RotShapeRVL_Z.h"
#include "Geometry/RotShapeDataRVL_Z.h"
#include "Geometry/SurfaceRVL_Z.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/Particles_Z.h"
#include "Geometry/ParticlesDataRVL_Z.h"
#include "Geometry/SuperSpray_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/DynamicAnim1_Z.h"
#include "Anim/DynamicAnim2_Z.h"
#include "Anim/SequenceAnim_Z.h"
#include "Anim/SequenceMixAnim_Z.h"
#include "Anim/PlayParticles_Z.h"
#include "Core/Activable_Z.h"
#include "Core/Manipulator_Z.h"
#include "Core/ManipulatorDraw_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/GameObj_Z.h"
#include "Agents/Rtc_Z.h"
#include "Agents/CameraUser_Z.h"
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/ObjectsGame_Z.h"
#include "Agents/RtcPlayer_Z.h"
#include "Move/Spline_Z.h"
#include "Move/SplineZone_Z.h"
#include "Move/Graph_Z.h"
#include "Move/GraphDummy_Z.h"
#include "Move/ObjectsBreak_Z.h"
#include "Move/VehiculeMove_Z.h"
#include "Move/Ghost_Z.h"
#include "Move/SelfRunning_Z.h"
#include "Services/LipSync_Z.h"
#include "Services/SoundRVL_Z.h"

// Console-specific classes: registered under the generic names of the classes they
// specialise, so data and code only ever name the generic class.
void RegisterLowLevelClasses()
{
    // gData.m_pClassManager is dereferenced without a check, so the class manager must exist
    // before this runs.
    ClassManager_Z& cm = *gData.m_pClassManager;
    // Counting one row per call from row 0, Txt and Xml in RegisterClasses end at rows 31 and 32,
    // so these seventeen take rows 33 to 49. Any line added or moved here renumbers every class
    // registered after it.
    cm.Register<MaterialRVL_Z>("Material", "BaseObject");
    cm.Register<SkinRVL_Z>("Skin", "Object");
    // Skel and SurfaceDatas take PointsData as their base, which RegisterClasses registers just
    // before it calls this.
    cm.Register<SkelRVL_Z>("Skel", "PointsData");
    cm.Register<LodRVL_Z>("Lod", "Object");
    cm.Register<LodDataRVL_Z>("LodData", "ObjectData");
    cm.Register<MeshRVL_Z>("Mesh", "Points");
    cm.Register<MeshDataRVL_Z>("MeshData", "ObjectData");
    cm.Register<RotShapeRVL_Z>("RotShape", "Points");
    cm.Register<RotShapeDataRVL_Z>("RotShapeData", "ObjectData");
    cm.Register<SurfaceRVL_Z>("Surface", "Points");
    cm.Register<SurfaceDataRVL_Z>("SurfaceDatas", "PointsData");
    cm.Register<Particles_Z>("Particles", "Object");
    cm.Register<ParticlesDataRVL_Z>("ParticlesData", "ObjectData");
    cm.Register<WarpRVL_Z>("Warp", "BaseObject");
    cm.Register<InGameObjectsRVL_Z>("InGameObjects", "Manipulator");
    cm.Register<InGameOrthoObjectsRVL_Z>("InGameOrthoObjects", "Manipulator");
    // Sound is the only low-level class based directly on ResourceObject.
    cm.Register<SoundRVL_Z>("Sound", "ResourceObject");
}

void RegisterClasses()
{
    ClassManager_Z& cm = *gData.m_pClassManager;
    cm.RegisterAbstract<ResourceObject_Z>("ResourceObject", "BaseObject");   // row 0: inheritance walks stop here
    // World is the first class registered with Register rather than RegisterAbstract, at row 1.
    cm.Register<World_Z>("World", "ResourceObject");
    // Object and ObjectData, at rows 2 and 3, are named as bases by many later rows, including the
    // low-level Lod and LodData.
    cm.RegisterAbstract<Object_Z>("Object", "ResourceObject");
    cm.RegisterAbstract<ObjectDatas_Z>("ObjectData", "ResourceObject");
    cm.Register<Points_Z>("Points", "Object");
    cm.Register<Node_Z>("Node", "Object");
    cm.Register<Bitmap_Z>("Bitmap", "Object");
    // The Material base named here is the one RegisterLowLevelClasses registers, as MaterialRVL_Z.
    cm.Register<MaterialAnim_Z>("MaterialAnim", "Material");
    cm.Register<Spline_Z>("Spline", "Object");
    cm.Register<SplineZone_Z>("SplineZone", "Object");
    // Occluder, CullMask and CameraZone all extend SplineZone, registered just above.
    cm.Register<Occluder_Z>("Occluder", "SplineZone");
    cm.Register<CullMask_Z>("CullMask", "SplineZone");
    cm.Register<CameraZone_Z>("CameraZone", "SplineZone");
    cm.Register<Light_Z>("Light", "Object");
    cm.Register<HFog_Z>("HFog", "Object");
    cm.Register<Fog_Z>("Fog", "BaseObject");
    cm.Register<Omni_Z>("Omni", "Object");
    cm.Register<Emiter_Z>("Emiter", "Object");
    cm.Register<CollisionVol_Z>("CollisionVol", "Object");
    cm.Register<Animation_Z>("Animation", "Object");
    cm.Register<AnimFrame_Z>("AnimFrame", "ResourceObject");
    cm.Register<LipSync_Z>("LipSync", "ResourceObject");
    cm.Register<Camera_Z>("Camera", "Object");
    cm.Register<Game_Z>("Game", "Object");
    cm.Register<GameObj_Z>("GameObj", "Object");
    cm.Register<MaterialObj_Z>("MaterialObj", "Object");
    cm.Register<Rtc_Z>("Rtc", "ResourceObject");
    cm.Register<Graph_Z>("Graph", "ResourceObject");
    cm.Register<GraphDummy_Z>("GraphDummy", "Object");
    cm.Register<UserDefine_Z>("UserDefine", "ResourceObject");
    // PointsData, at row 30, sits under ObjectData; Skel and SurfaceDatas in
    // RegisterLowLevelClasses build on it.
    cm.RegisterAbstract<PointsDatas_Z>("PointsData", "ObjectData");
    cm.Register<Txt_Z>("Txt", "ResourceObject");
    cm.Register<Xml_Z>("Xml", "ResourceObject");

    // The low-level classes fall between Xml and Activable in the table, so their rows depend on
    // how many calls come before this one.
    RegisterLowLevelClasses();

    // Activable begins the manipulator part at row 50 by the same count; Manipulator, registered
    // next, is the base of many rows below and of InGameObjects and InGameOrthoObjects.
    cm.RegisterAbstract<Activable_Z>("Activable", "BaseObject");
    cm.RegisterAbstract<Manipulator_Z>("Manipulator", "Activable");
    cm.RegisterAbstract<ManipulatorDraw_Z>("ManipulatorDraw", "Manipulator");
    cm.Register<PlayAnim_Z>("PlayAnim", "Manipulator");
    // DynamicAnim is registered abstract; DynamicAnim1 and DynamicAnim2 are the classes built on
    // it.
    cm.RegisterAbstract<DynamicAnim_Z>("DynamicAnim", "Manipulator");
    cm.Register<DynamicAnim1_Z>("DynamicAnim1", "DynamicAnim");
    cm.Register<DynamicAnim2_Z>("DynamicAnim2", "DynamicAnim");
    cm.Register<SequenceAnim_Z>("SequenceAnim", "BaseObject");
    cm.Register<SequenceMixAnim_Z>("SequenceMixAnim", "SequenceAnim");
    cm.Register<CameraUser_Z>("CameraUser", "Manipulator");
    cm.RegisterAbstract<CameraEngine_Z>("CameraEngine", "Manipulator");
    cm.Register<CameraEngineZone_Z>("CameraEngineZone", "CameraEngine");
    // ObjectMove heads two chains, ObjectsMove to ObjectsBounce to ObjectsBreak and ObjectThrow to
    // LodMove to VehiculeMove, and each class names the one before it in its chain.
    cm.Register<ObjectMove_Z>("ObjectMove", "Manipulator");
    cm.Register<ObjectsMove_Z>("ObjectsMove", "ObjectMove");
    cm.Register<ObjectsBounce_Z>("ObjectsBounce", "ObjectsMove");
    cm.Register<ObjectsBreak_Z>("ObjectsBreak", "ObjectsBounce");
    cm.Register<ObjectThrow_Z>("ObjectThrow", "ObjectMove");
    cm.Register<LodMove_Z>("LodMove", "ObjectThrow");
    cm.Register<VehiculeMove_Z>("VehiculeMove", "LodMove");
    cm.Register<ObjectsGame_Z>("ObjectsGame", "Manipulator");
    cm.Register<RtcPlayer_Z>("RtcPlayer", "Manipulator");
    cm.Register<Ghost_Z>("Ghost", "Manipulator");
    cm.Register<SelfRunning_Z>("SelfRunning", "Manipulator");
    // PlayParticles is registered abstract; SuperSpray is the class built on it.
    cm.RegisterAbstract<PlayParticles_Z>("PlayParticles", "Manipulator");
    cm.Register<SuperSpray_Z>("SuperSpray", "PlayParticles");
    cm.Register<StreamFile_Z>("StreamFile", "Manipulator");
    cm.Register<ConsoleInterp_Z>("ConsoleInterp", "Manipulator");
    // EngineParameters, at row 77 by the same count, is the last engine row.
    cm.Register<EngineParameters>("EngineParameters", "ResourceObject");

    // Game classes come last, from row 78, so the engine rows stay fixed whatever a game adds;
    // with no hooks or no RegisterGameClasses, nothing more is registered.
    if (const GameHooks_Z* game = GetGameHooks(); game && game->RegisterGameClasses) game->RegisterGameClasses();
}
