// A layer's begin script, end script and effect are reached by the
// collector through the layer's proxy: the objects they hold live while the
// layer holds them, and go once the values change or the layer is freed.
#include "GCTestSupport.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "tests/support/ValueMakers.h"

TEST_F(GCTest, LayerProxyMarksScriptsAndEffectUntilFreed) {
    CLayer layer;
    const RValue number = Real(3);
    layer.SetBeginScript(&number);
    layer.SetEndScript(&number);
    EXPECT_EQ(layer.m_gcProxy, nullptr) << "script indices need no proxy";
    EXPECT_NE(Layer_ScriptInstance(), nullptr) << "a script to run needs the instance it runs as";

    RValue begin, end;
    RValue_NewMethodObject(&begin);
    RValue_NewMethodObject(&end);
    CWeakRef* beginSeen = Watch(begin.obj);
    CWeakRef* endSeen = Watch(end.obj);
    layer.SetBeginScript(&begin);
    layer.SetEndScript(&end);
    Layer_GCProxy* proxy = layer.m_gcProxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->objectKind, OBJKIND_GCPROXY);
    ZZObjectBase* effect = NewStruct();
    CWeakRef* effectSeen = Watch(effect);
    const RValue effectValue = Object(effect);
    Layer_EnsureGCProxy(&layer, &effectValue);
    RValue_CopyInto(&layer.m_effect, &effectValue);
    EXPECT_EQ(layer.m_gcProxy, proxy) << "one proxy per layer";

    GC_Collect();
    EXPECT_TRUE(Alive(beginSeen));
    EXPECT_TRUE(Alive(endSeen));
    EXPECT_TRUE(Alive(effectSeen));

    // A script index in place of the method: the proxy stays, the method goes.
    layer.SetBeginScript(&number);
    EXPECT_EQ(layer.m_gcProxy, proxy);
    GC_Collect();
    EXPECT_FALSE(Alive(beginSeen));
    EXPECT_TRUE(Alive(endSeen));
    EXPECT_TRUE(Alive(effectSeen));

    Layer_FreeResources(&layer);
    EXPECT_EQ(layer.m_gcProxy, nullptr);
    GC_Collect();
    EXPECT_FALSE(Alive(endSeen));
    EXPECT_FALSE(Alive(effectSeen));
    // The instance scripts run as outlives the layer, until the running
    // room's layers go; no room runs here.
    Layer_ForgetScriptInstance();
}
