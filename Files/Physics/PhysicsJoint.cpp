// The joint table and the value codes scripts read and write.
#include "Files/Physics/PhysicsJoint.h"

#include <map>
#include <memory>

#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
// The table owns the wrappers: those still held at exit go with it.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>>& JointTable() {
    static std::map<int32_t, std::unique_ptr<CPhysicsJoint>> table;
    return table;
}
int32_t s_lastJointId = 0;

// Metres per room unit in the current world. Without a world, or with a scale of 0, it is 1, so
// the divisions in PhysicsJoint_GetValue stay defined.
float Scale() {
    const CPhysicsWorld* world = Physics_CurrentWorld();
    return world != nullptr && world->scale != 0 ? world->scale : 1.0f;
}

// The step time of the current world: the library's getters of forces take
// its inverse.
float InverseStep() {
    // updateSpeed counts steps per second and so is the inverse already: 60 stands for a step of
    // 1/60 s. The 0 given without a world makes the force and torque readings 0.
    const CPhysicsWorld* world = Physics_CurrentWorld();
    return world != nullptr && world->updateSpeed > 0 ? static_cast<float>(world->updateSpeed) : 0.0f;
}

// A sleeping body is left out of the simulation, so a motor change would have no effect until
// something else woke it.
void WakeBoth(b2Joint* joint) {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

constexpr float kDegrees = 180.0f / 3.1415927f;
constexpr float kRadians = 3.1415927f / 180.0f;
}  // namespace

// The library world must exist and own the bodies in def; it also owns the new b2Joint, while the
// table owns just the wrapper. Frequency and damping ratio start at 0, whatever spring def
// carries.
int32_t CPhysicsWorld::CreateJoint(const b2JointDef& def, int32_t kind) {
    const int32_t id = ++s_lastJointId;
    JointTable()[id] = std::make_unique<CPhysicsJoint>(CPhysicsJoint{this, world->CreateJoint(&def), id, kind});
    return id;
}

// Ids are process-wide, so the joint may belong to another world than this one; the wrapper's own
// world is the one used below. False for an unknown id or one already destroyed.
bool CPhysicsWorld::DestroyJoint(int32_t id) {
    auto found = JointTable().find(id);
    if (found == JointTable().end()) return false;
    // The wrapper is kept alive here while its entry is erased before the sweep for gears, so a
    // nested call cannot meet it again.
    const std::unique_ptr<CPhysicsJoint> wrapper = std::move(found->second);
    JointTable().erase(found);
    // A gear joint on this joint would be left naming it: the library
    // requires gears to go first.
    if (wrapper->world != nullptr && wrapper->world->world != nullptr) {
        // A gear is not itself geared to another gear, so the nested call below goes one level
        // deep and stops.
        if (wrapper->kind != kJointGear) {
            for (auto it = JointTable().begin(); it != JointTable().end();) {
                CPhysicsJoint* other = it->second.get();
                // Moved on before the nested call, which erases just the entry of other; the
                // remaining iterators of a map stay valid.
                ++it;
                if (other->kind != kJointGear || other->world != wrapper->world) continue;
                auto* gear = static_cast<b2GearJoint*>(other->joint);
                if (gear->GetJoint1() == wrapper->joint || gear->GetJoint2() == wrapper->joint) DestroyJoint(other->id);
            }
        }
        wrapper->world->world->DestroyJoint(wrapper->joint);
    }
    return true;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = JointTable().find(id);
    return found != JointTable().end() ? found->second.get() : nullptr;
}

// Walks the whole table, which is ordered by id and not by joint. CPhysicsObject::Destroy uses it
// to get from a body's joint edges to ids; null when no wrapper holds the joint.
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint) {
    for (auto& entry : JointTable())
        if (entry.second->joint == joint) return entry.second.get();
    return nullptr;
}

// Works on the table alone and calls nothing on the joints, so it does not matter whether the
// library has freed them yet.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    for (auto it = JointTable().begin(); it != JointTable().end();) {
        if (it->second->world == world) it = JointTable().erase(it);
        else ++it;
    }
}

void PhysicsJoint_FreeTable() { JointTable().clear(); }

// Works out both values afresh from the wrapper and the bodies' present masses. For two bodies of
// mass 2, frequency 1 and ratio 0.5, a linear spring has the shared mass 2 * 2 / (2 + 2) = 1 and
// the angular rate 6.283, giving stiffness 6.283 * 6.283 = 39.5 and damping 2 * 1 * 0.5 * 6.283 =
// 6.28.
void PhysicsJoint_ApplySpring(CPhysicsJoint* wrapper) {
    float stiffness = 0, damping = 0;
    b2Joint* joint = wrapper->joint;
    // Negative, infinite and NaN settings count as 0 here, while the wrapper keeps its own. A
    // frequency of 0 makes both results 0, that is, no spring.
    const float f = Physics_Finite(wrapper->frequency) && wrapper->frequency > 0 ? wrapper->frequency : 0;
    const float r = Physics_Finite(wrapper->dampingRatio) && wrapper->dampingRatio > 0 ? wrapper->dampingRatio : 0;
    switch (wrapper->kind) {
    case kJointDistance:
        b2LinearStiffness(stiffness, damping, f, r, joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2DistanceJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2DistanceJoint*>(joint)->SetDamping(damping);
        break;
    case kJointWheel:
        b2LinearStiffness(stiffness, damping, f, r, joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case kJointWeld:
        b2AngularStiffness(stiffness, damping, f, r, joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default: break;
    }
}

// The bodies are woken even when the motor is already in the wanted state; for kinds without a
// motor nothing happens.
void PhysicsJoint_EnableMotor(CPhysicsJoint* wrapper, bool enable) {
    b2Joint* joint = wrapper->joint;
    switch (wrapper->kind) {
    case kJointRevolute: WakeBoth(joint); static_cast<b2RevoluteJoint*>(joint)->EnableMotor(enable); break;
    case kJointPrismatic: WakeBoth(joint); static_cast<b2PrismaticJoint*>(joint)->EnableMotor(enable); break;
    case kJointWheel: WakeBoth(joint); static_cast<b2WheelJoint*>(joint)->EnableMotor(enable); break;
    default: break;
    }
}

// Positions and lengths are divided by the scale to give room units: at 0.1, an anchor at 3.2 m
// reads 32. Speeds, forces and torques come back in the library's own units.
float PhysicsJoint_GetValue(CPhysicsJoint* wrapper, int32_t code) {
    b2Joint* joint = wrapper->joint;
    const int32_t kind = wrapper->kind;
    const float s = Scale();
    // Each kind's view of the joint, taken only once the kind is known.
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    auto prismatic = [joint] { return static_cast<b2PrismaticJoint*>(joint); };
    auto wheel = [joint] { return static_cast<b2WheelJoint*>(joint); };
    auto distance = [joint] { return static_cast<b2DistanceJoint*>(joint); };
    switch (code) {
    case 0: return joint->GetAnchorA().x / s;
    case 1: return joint->GetAnchorA().y / s;
    case 2: return joint->GetAnchorB().x / s;
    case 3: return joint->GetAnchorB().y / s;
    case 4: return joint->GetReactionForce(InverseStep()).x;
    case 5: return joint->GetReactionForce(InverseStep()).y;
    case 6: return joint->GetReactionTorque(InverseStep());
    case 7:
        if (kind == kJointRevolute) return revolute()->GetMotorSpeed();
        if (kind == kJointPrismatic) return prismatic()->GetMotorSpeed();
        if (kind == kJointWheel) return wheel()->GetMotorSpeed();
        return 0;
    case 8:
        if (kind == kJointRevolute) return revolute()->GetJointAngle();
        if (kind == kJointWeld) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0;
    case 9:
        if (kind == kJointRevolute) return revolute()->GetMotorTorque(InverseStep());
        if (kind == kJointWheel) return wheel()->GetMotorTorque(InverseStep());
        return 0;
    case 10:
        if (kind == kJointRevolute) return revolute()->GetMaxMotorTorque();
        if (kind == kJointWheel) return wheel()->GetMaxMotorTorque();
        return 0;
    case 11:
        if (kind == kJointPrismatic) return prismatic()->GetJointTranslation() / s;
        if (kind == kJointWheel) return wheel()->GetJointTranslation() / s;
        return 0;
    case 12:
        if (kind == kJointPrismatic) return prismatic()->GetJointSpeed();
        if (kind == kJointWheel) return wheel()->GetJointLinearSpeed();
        return 0;
    case 13: return kind == kJointPrismatic ? prismatic()->GetMotorForce(InverseStep()) : 0;
    case 14: return kind == kJointPrismatic ? prismatic()->GetMaxMotorForce() : 0;
    // The length the joint was set to, not the present distance between its anchors.
    case 15:
        if (kind == kJointDistance) return distance()->GetLength() / s;
        if (kind == kJointPulley) return static_cast<b2PulleyJoint*>(joint)->GetLengthA() / s;
        return 0;
    case 16: return kind == kJointPulley ? static_cast<b2PulleyJoint*>(joint)->GetLengthB() / s : 0;
    // Taken from the wrapper: the library holds just stiffness and damping, and working back from
    // them would depend on the bodies' masses.
    case 17: return kind == kJointDistance || kind == kJointWheel || kind == kJointWeld ? wrapper->dampingRatio : 0;
    case 18: return kind == kJointDistance || kind == kJointWheel || kind == kJointWeld ? wrapper->frequency : 0;
    case 19: return kind == kJointRevolute ? revolute()->GetLowerLimit() * kDegrees : 0;
    case 20: return kind == kJointRevolute ? revolute()->GetUpperLimit() * kDegrees : 0;
    case 21: return kind == kJointRevolute ? (revolute()->IsLimitEnabled() ? 1.0f : 0.0f) : 0;
    case 22: return kind == kJointRope ? distance()->GetMaxLength() / s : 0;
    case 23: return kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint)->GetMaxTorque() : 0;
    case 24: return kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint)->GetMaxForce() : 0;
    default: return 0;
    }
}

// The finite test comes before the switch, so NaN or infinity reaches neither the library nor the
// wrapper. Codes 0 to 6, 8, 9, 11 to 13 and 16 can be read but have no case here, so writing them
// does nothing.
void PhysicsJoint_SetValue(CPhysicsJoint* wrapper, int32_t code, float value) {
    b2Joint* joint = wrapper->joint;
    const int32_t kind = wrapper->kind;
    const float s = Scale();
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    if (!Physics_Finite(value)) {
        PhysicsGuard_Refuse("physics_joint_set_value: the value must be finite");
        return;
    }
    switch (code) {
    case 7:
        if (kind == kJointRevolute) revolute()->SetMotorSpeed(value);
        else if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        else if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        else return;
        WakeBoth(joint);
        break;
    case 10:
        if (kind == kJointRevolute) revolute()->SetMaxMotorTorque(value);
        else if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        break;
    case 14:
        if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        break;
    case 15:
        if (kind == kJointDistance) {
            // Written in room units and read back in them. A rigid joint
            // (no spring) holds its length: minimum and maximum follow it.
            auto* rod = static_cast<b2DistanceJoint*>(joint);
            // At scale 0.1 a value of 50 asks for 5 m. The library raises a length that is too
            // short, so the returned one is the length in force.
            const float length = rod->SetLength(value * s);
            if (wrapper->frequency <= 0) {
                rod->SetMinLength(length);
                rod->SetMaxLength(length);
            }
        }
        break;
    case 17:
    case 18:
        if (kind != kJointDistance && kind != kJointWheel && kind != kJointWeld) return;
        (code == 17 ? wrapper->dampingRatio : wrapper->frequency) = value;
        // Damping depends on both settings, so both results are worked out again after either
        // changes; codes 17 and 18 can be written in any order.
        PhysicsJoint_ApplySpring(wrapper);
        break;
    case 19:
    case 20:
        if (kind == kJointRevolute) {
            // The library takes the limits as a pair, so the one not written is read back first.
            // With limits 0 and 90 degrees, writing 120 as the lower one is refused and both stay.
            // To move to 100 and 180, the upper one has to be written first.
            float lower = revolute()->GetLowerLimit(), upper = revolute()->GetUpperLimit();
            (code == 19 ? lower : upper) = value * kRadians;
            if (lower > upper) {
                PhysicsGuard_Refuse("physics_joint_set_value: the lower angle limit is above the upper one");
                return;
            }
            revolute()->SetLimits(lower, upper);
        }
        break;
    case 21:
        // Anything above 0.5 is on, which fits the 1 and 0 that reading gives.
        if (kind == kJointRevolute) revolute()->EnableLimit(value > 0.5f);
        break;
    case 22:
        if (kind == kJointRope) {
            auto* rope = static_cast<b2DistanceJoint*>(joint);
            rope->SetMaxLength(value * s);
        }
        break;
    case 23:
    case 24:
        if (kind == kJointFriction) {
            // The library aborts on a negative maximum, so it is stopped here and the old maximum
            // stays.
            if (value < 0) {
                PhysicsGuard_Refuse("physics_joint_set_value: a friction joint's maximum must be 0 or more");
                return;
            }
            auto* friction = static_cast<b2FrictionJoint*>(joint);
            if (code == 23) friction->SetMaxTorque(value);
            else friction->SetMaxForce(value);
        }
        break;
    default: break;
    }
}
