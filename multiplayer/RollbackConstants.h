#pragma once
// Fixed vocabulary of rollback multiplayer: connection-state names, the
// packed field widths of its messages and the online service's hosts.

// Assigned to a player's connection state when the peer's connection is
// interrupted, resumes or ends.
extern const char* const Rollback_StateNames[3];

// Bit widths of packed message fields, by the largest value they carry.
constexpr int kRollbackBitsBelow500 = 9;
constexpr int kRollbackBitsBelow250 = 8;
constexpr int kRollbackBitsBelow16000 = 14;

// The online service's current API host and site host (the production pair).
struct RollbackServiceHosts {
    const char* apiHost;
    const char* siteHost;
};
extern RollbackServiceHosts Rollback_ServiceHosts;
