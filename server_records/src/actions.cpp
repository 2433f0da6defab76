/*
 * Moves four action records to JSON and back, with one constant table for a record type that pairs
 * its keys with its members. The serialize methods hand that table to write_record and the
 * read_json overloads hand the same one to read_record, so a key changed in a table changes in
 * both directions at once. The text readers name just the type and leave the rest to json::read.
 */
#include "server_records/actions.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// No key is marked required here, so a rule about which of them belong together has to be kept
// elsewhere.
constexpr auto kFollowUp = record<FollowUpAction>("FollowUpAction",
    optional("direction", &FollowUpAction::direction),
    optional("distance", &FollowUpAction::distance),
    optional("repair", &FollowUpAction::repair),
    optional("target", &FollowUpAction::target));

// commandSlot, creature and robot are all optional: the table does not insist that an action
// carries one of them.
constexpr auto kQueued = record<QueuedAction>("QueuedAction",
    optional("commandSlot", &QueuedAction::commandSlot),
    optional("creature", &QueuedAction::creature),
    optional("direction", &QueuedAction::direction),
    optional("distance", &QueuedAction::distance),
    optional("repair", &QueuedAction::repair),
    optional("robot", &QueuedAction::robot),
    optional("target", &QueuedAction::target));

// robot and slot are the two required keys; the rest may be absent. The keys stand in alphabetical
// order, as in the other tables here.
constexpr auto kSlot = record<CommandSlot>("CommandSlot",
    optional("direction", &CommandSlot::direction),
    optional("distance", &CommandSlot::distance),
    optional("followUp", &CommandSlot::followUp),
    optional("redeploy", &CommandSlot::redeploy),
    optional("repair", &CommandSlot::repair),
    required("robot", &CommandSlot::robot),
    required("slot", &CommandSlot::slot),
    optional("target", &CommandSlot::target));

constexpr auto kPurchase = record<UpgradePurchase>("UpgradePurchase",
    required("robot", &UpgradePurchase::robot),
    required("upgrade", &UpgradePurchase::upgrade));

}  // namespace

void FollowUpAction::serialize(std::string& out) const { write_record(out, *this, kFollowUp); }
void QueuedAction::serialize(std::string& out) const { write_record(out, *this, kQueued); }
void CommandSlot::serialize(std::string& out) const { write_record(out, *this, kSlot); }
void UpgradePurchase::serialize(std::string& out) const { write_record(out, *this, kPurchase); }

// On false the record may be partly filled, so callers should drop it.
bool read_json(Reader& in, FollowUpAction& out) { return read_record(in, out, kFollowUp); }
bool read_json(Reader& in, QueuedAction& out) { return read_record(in, out, kQueued); }
bool read_json(Reader& in, CommandSlot& out) { return read_record(in, out, kSlot); }
bool read_json(Reader& in, UpgradePurchase& out) { return read_record(in, out, kPurchase); }

std::expected<FollowUpAction, std::string> read_follow_up_action_json(std::string_view text) { return json::read<FollowUpAction>(text); }
std::expected<QueuedAction, std::string> read_queued_action_json(std::string_view text) { return json::read<QueuedAction>(text); }
std::expected<CommandSlot, std::string> read_command_slot_json(std::string_view text) { return json::read<CommandSlot>(text); }
std::expected<UpgradePurchase, std::string> read_upgrade_purchase_json(std::string_view text) { return json::read<UpgradePurchase>(text); }

}  // namespace zorv_server_api
