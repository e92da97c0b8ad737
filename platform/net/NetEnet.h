#pragma once
// ENet needs one global initialisation per process, shared by clients and servers.
bool NetEnsureEnetInitialized();
