#pragma once

#include <memory>
#include <stdexcept>

#include "ConnectToLobbyServer.h"
#include "FakeLobbyServer.h"
#include "FakeTcpServer.h"
#include "TCPClient.h"

// A channel to the fake lobby server at its port (the client's base port), connected
// while the fake is stepped.
inline std::shared_ptr<TCPClient> connectToFake(FakeLobbyServer& server)
{
    auto channel = std::make_shared<TCPClient>("127.0.0.1", server.port());
    if (!pollUntil([&] {
            server.step();
            return channel->pollConnect();
        }))
        throw std::runtime_error("fake lobby server did not accept");
    return channel;
}

// Steps the fake and the handshake, one message per call as the main loop does, until
// the handshake is authenticated; false when the time runs out or the channel drops.
inline bool driveHandshake(FakeLobbyServer& server, TCPClient& channel, ConnectToLobbyServer& handshake)
{
    return pollUntil([&] {
        server.step();
        if (!channel.isConnected())
            throw std::runtime_error("lobby channel dropped during the handshake");
        handshake.connect();
        return handshake.isAuthenticated();
    });
}
