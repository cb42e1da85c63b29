/*
 * Defines every request the interface can hand to the main loop as one std::variant of small
 * action structs. Most of them carry only the few values the loop needs.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Credentials.h"

// The requests the user interface appends each frame; the main loop carries them out after
// drawing, in the order appended, telling them apart by their type.
// clang-format off
struct JoinRoomAction { uint16_t roomIndex; };
struct MoveToSlotAction { int16_t slot; };  // -1 = automatic
struct SetReadyAction { bool ready; };
struct StartGameAction {};
struct CreateRoomAction { std::string description; std::vector<uint8_t> gameConfig; };
struct LeaveRoomAction {};
struct ChangeNameAction { std::string name; };
struct RequestRecordingAction { uint16_t gameRecordId; };
struct DisconnectAction {};
struct ClearCredentialsAction {};
struct SetCredentialsAction { Credentials credentials; };
struct ConnectAction {};
struct ReplayRecordingAction { int index; };
struct RefreshRecordingsAction {};
struct PlayTutorialAction { uint16_t tutorialIndex; };
struct SkipTutorialAction { uint16_t tutorialIndex; };
struct QuitAction {};
struct ReturnToLobbyAction {};
struct AbandonGameAction {};
struct EndGameNowAction {};
struct InjectOrderAction { std::string order; };
struct AcknowledgeServerLogAction {};
// Flips the current state, whereas SetFullscreenAction sets it to the given value.
struct ToggleFullscreenAction {};
struct SetFullscreenAction { bool fullscreen; };
// clang-format on

using UIAction = std::variant<JoinRoomAction, MoveToSlotAction, SetReadyAction, StartGameAction, CreateRoomAction,
                              LeaveRoomAction, ChangeNameAction, RequestRecordingAction, DisconnectAction,
                              ClearCredentialsAction, SetCredentialsAction, ConnectAction, ReplayRecordingAction,
                              RefreshRecordingsAction, PlayTutorialAction, SkipTutorialAction, QuitAction,
                              ReturnToLobbyAction, AbandonGameAction, EndGameNowAction, InjectOrderAction,
                              AcknowledgeServerLogAction, ToggleFullscreenAction, SetFullscreenAction>;

// Fails to compile when an alternative is added or removed until this count is changed too. The
// alternatives must stay distinct types for dispatch by type to work.
static_assert(std::variant_size_v<UIAction> == 24);
