// Particle data copied into a script's buffer: per particle, in index order,
// the values the data flags select, and the buffer's position put back so
// the script reads from where it was.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
constexpr int kBufferU32 = 5;
constexpr int kBufferS32 = 6;
constexpr int kBufferF32 = 8;

// Each value goes to the buffer as a real; a double holds any 32-bit integer exactly, so flags and
// colours lose nothing on the way.
void Put(IBuffer* buffer, int type, double value) {
    RValue number;
    RValue_InitReal(&number, value);
    buffer->Write(type, &number);
}
}  // namespace

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t start, int32_t end) {
    const int32_t n = particles->Count();
    // The range is half open: end may equal the count, start may not, and start equal to end
    // passes but writes nothing.
    if (buffer == nullptr || start < 0 || start >= n || end < start || end > n) return;
    const int position = buffer->Seek(1, 0);
    // Multiplying by this turns the world's lengths into the script's: at scale 0.1, a length of 2
    // is written as 20.
    const float inverse = 1.0f / scale;
    const CPhysicsParticles& p = *particles;
    // Values not selected leave no gap, so the record length follows from the flags: seven values
    // per particle with all five selected.
    for (int32_t i = start; i < end; ++i) {
        if ((dataFlags & kParticleDataFlags) != 0) Put(buffer, kBufferU32, p.Flags()[i]);
        if ((dataFlags & kParticleDataPosition) != 0) {
            Put(buffer, kBufferF32, p.Positions()[i].x * inverse);
            Put(buffer, kBufferF32, p.Positions()[i].y * inverse);
        }
        if ((dataFlags & kParticleDataVelocity) != 0) {
            Put(buffer, kBufferF32, p.Velocities()[i].x * inverse);
            Put(buffer, kBufferF32, p.Velocities()[i].y * inverse);
        }
        if ((dataFlags & kParticleDataColour) != 0) {
            const ParticleColour c = p.Colours()[i];
            // Packed with alpha in the top byte: a 255, r 1, g 2, b 3 gives 0xFF010203.
            Put(buffer, kBufferU32,
                static_cast<double>(static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                                    static_cast<uint32_t>(c.g) << 8 | c.b));
        }
        if ((dataFlags & kParticleDataCategory) != 0)
            Put(buffer, kBufferS32, static_cast<int32_t>(p.UserData()[i]));
    }
    buffer->Seek(0, position);
}
