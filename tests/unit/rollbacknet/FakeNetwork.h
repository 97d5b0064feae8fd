#pragma once
// An in-memory datagram network for driving endpoints and the relay
// connection step by step: each socket has a port on 127.0.0.1, sends land
// in the addressee's inbox (or are lost when told to), and every send is
// recorded with its time.
#include <arpa/inet.h>

#include <deque>
#include <map>
#include <vector>

#include "multiplayer/lib/net/Udp.h"

struct FakeNetwork {
    struct Datagram {
        sockaddr_in from;
        std::vector<uint8_t> bytes;
    };
    struct Sent {
        uint32_t time;
        uint16_t to;
        std::vector<uint8_t> bytes;
    };
    std::map<uint16_t, std::deque<Datagram>> inbox;
    std::map<uint16_t, std::vector<Sent>> sent;  // by sender port
    bool lose = false;

    static sockaddr_in Address(uint16_t port) { return Udp_Address(htonl(INADDR_LOOPBACK), port); }
    void Deliver(uint16_t from, uint16_t to, const std::vector<uint8_t>& bytes) {
        inbox[to].push_back({Address(from), bytes});
    }
};

class FakeSocket : public UdpBackend {
public:
    FakeSocket(FakeNetwork* net, uint16_t port) : _net(net), _port(port) {}
    int SendTo(const uint8_t* data, int len, int, const sockaddr_in& dest) override {
        std::vector<uint8_t> bytes(data, data + len);
        uint16_t to = ntohs(dest.sin_port);
        _net->sent[_port].push_back({Rollback_Millis(), to, bytes});
        if (!_net->lose) _net->Deliver(_port, to, bytes);
        return len;
    }
    int RecvFrom(uint8_t* buffer, sockaddr_in* source, int capacity) override {
        auto& q = _net->inbox[_port];
        if (q.empty()) return -1;
        FakeNetwork::Datagram d = q.front();
        q.pop_front();
        int len = static_cast<int>(d.bytes.size()) < capacity ? static_cast<int>(d.bytes.size()) : capacity;
        std::copy(d.bytes.begin(), d.bytes.begin() + len, buffer);
        *source = d.from;
        return len;
    }

private:
    FakeNetwork* _net;
    uint16_t _port;
};
