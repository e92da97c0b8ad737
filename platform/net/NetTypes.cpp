/*
 * Turns client states and disconnect causes into their enumerator names as text. The two functions
 * are independent lookups that keep no state and return string literals, so the pointers stay
 * valid for the whole run and must not be freed.
 */
#include "net/NetTypes.h"

// The switch has no default label, which lets a compiler that checks enum switches point out a
// newly added state with no case here.
const char* ClientStateName(ClientState s) {
    switch (s) {
        case ClientState::PeerCreated: return "PeerCreated";
        case ClientState::ConnectingToMasterServer: return "ConnectingToMasterServer";
        case ClientState::Authenticating: return "Authenticating";
        case ClientState::ConnectedToMasterServer: return "ConnectedToMasterServer";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
        case ClientState::Disconnected: return "Disconnected";
    }
    // Reached by a number cast to ClientState that no enumerator has: the states run from 0 to 10,
    // so 11 ends here.
    return "Unknown";
}

// A new cause needs its own case here, or it is reported as "Unknown".
const char* DisconnectCauseName(DisconnectCause c) {
    switch (c) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
        case DisconnectCause::DnsExceptionOnConnect: return "DnsExceptionOnConnect";
        case DisconnectCause::ServerAddressInvalid: return "ServerAddressInvalid";
        case DisconnectCause::Exception: return "Exception";
        case DisconnectCause::ServerTimeout: return "ServerTimeout";
        case DisconnectCause::ClientTimeout: return "ClientTimeout";
        case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
        case DisconnectCause::DisconnectByServerReasonUnknown: return "DisconnectByServerReasonUnknown";
        case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
        case DisconnectCause::CustomAuthenticationFailed: return "CustomAuthenticationFailed";
        case DisconnectCause::AuthenticationTicketExpired: return "AuthenticationTicketExpired";
        case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
        case DisconnectCause::InvalidRegion: return "InvalidRegion";
        case DisconnectCause::OperationNotAllowedInCurrentState: return "OperationNotAllowedInCurrentState";
        case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
        case DisconnectCause::DisconnectByOperationLimit: return "DisconnectByOperationLimit";
        case DisconnectCause::DisconnectByDisconnectMessage: return "DisconnectByDisconnectMessage";
    }
    // The causes run from 0 to 17, so a code such as 18 matches no case and still gives printable
    // text, not null.
    return "Unknown";
}
