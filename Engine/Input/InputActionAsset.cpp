/*
 * Builds an asset of action maps, actions, bindings and control schemes from JSON text, and finds
 * them again by name. FromJson walks the parsed tree from the top down, and small helpers fetch
 * members and hand mistakes to Refuse, which throws. The asset being filled is held by a
 * unique_ptr, so a throw discards all of it and no half-read asset gets out. The lookups serve
 * callers and FromJson alike, which uses them to detect repeated names. Enable and Disable are
 * passed on to each map.
 */
#include "Engine/Input/InputActionAsset.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Engine/Input/InputErrors.h"

namespace Engine {

namespace {
using Json = nlohmann::json;

// The noreturn mark matters: ParseType ends in this call without a return value, and Member goes
// on to use the iterator that was just tested.
[[noreturn]] void Refuse(const std::string& reason) {
    throw std::invalid_argument("InputActionAsset::FromJson(): " + reason);
}

const Json& Member(const Json& object, const char* key, Json::value_t type, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end())
        Refuse(where + " has no \"" + key + "\"");
    // The parser stores a non-negative number such as 1 as number_unsigned, so comparing the type
    // alone would refuse it where an integer is asked for.
    const bool numberOk = type == Json::value_t::number_integer && it->is_number_integer();
    if (it->type() != type && !numberOk)
        Refuse("\"" + std::string(key) + "\" of " + where + " has the wrong type");
    return *it;
}

// Members the form allows to be left out.
std::string Text(const Json& object, const char* key, const std::string& where) {
    // Only an absent member reads as empty. One that is present must be a string, so "id": null is
    // refused.
    if (!object.contains(key))
        return {};
    return Member(object, key, Json::value_t::string, where).get<std::string>();
}

bool Flag(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key))
        return false;
    return Member(object, key, Json::value_t::boolean, where).get<bool>();
}

const Json& Array(const Json& object, const char* key, const std::string& where) {
    // Static because a reference is returned: callers loop over the result, and a local array
    // would be gone by then.
    static const Json empty = Json::array();
    if (!object.contains(key))
        return empty;
    return Member(object, key, Json::value_t::array, where);
}

InputActionType ParseType(const std::string& type, const std::string& where) {
    if (type == "Value")
        return InputActionType::Value;
    if (type == "Button")
        return InputActionType::Button;
    if (type == "PassThrough")
        return InputActionType::PassThrough;
    Refuse("unknown action type \"" + type + "\" of " + where);
}

// One set serves the whole asset, so an action may not reuse the id of its map or of a binding in
// another map. Empty ids are not recorded; any number of elements may go without one.
void ClaimId(std::set<std::string>& ids, const std::string& id, const std::string& where) {
    if (!id.empty() && !ids.insert(id).second)
        Refuse("id \"" + id + "\" of " + where + " is used twice");
}
} // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
    Json root;
    // The library's own exceptions are turned into std::invalid_argument here, so callers need not
    // know about the JSON library.
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error&) {
        Refuse("the text is not valid JSON");
    } catch (const Json::out_of_range&) { // a number too large for a double, such as 1e999
        Refuse("a number in the text is out of range");
    }
    // contains() is false on anything but an object, so without this test the text [] would pass
    // for an asset that leaves everything out.
    if (!root.is_object())
        Refuse("the top level is not an object");
    if (root.contains("version") && Member(root, "version", Json::value_t::number_integer, "the asset").get<int>() != 1)
        Refuse("only version 1 is read");

    auto asset = std::make_unique<InputActionAsset>(Text(root, "name", "the asset"));
    std::set<std::string> ids;
    for (const Json& mapJson : Array(root, "maps", "the asset")) {
        if (!mapJson.is_object())
            Refuse("a map is not an object");
        const std::string mapName = Member(mapJson, "name", Json::value_t::string, "a map").get<std::string>();
        const std::string where = "map \"" + mapName + "\"";
        // Asked before adding, since afterwards the map would find itself. Names are compared
        // exactly: "Play" and "play" are two maps.
        if (asset->FindActionMap(mapName))
            Refuse("map name \"" + mapName + "\" is used twice");
        InputActionMap& map = asset->AddActionMap(mapName, Text(mapJson, "id", where));
        ClaimId(ids, map.Id(), where);

        for (const Json& a : Array(mapJson, "actions", where)) {
            if (!a.is_object())
                Refuse("an action of " + where + " is not an object");
            const std::string name = Member(a, "name", Json::value_t::string, "an action of " + where).get<std::string>();
            const std::string actionWhere = "action \"" + mapName + "/" + name + "\"";
            if (map.FindAction(name))
                Refuse("action name \"" + name + "\" is used twice in " + where);
            InputAction& action = map.AddAction(
                name, ParseType(Member(a, "type", Json::value_t::string, actionWhere).get<std::string>(), actionWhere),
                Text(a, "id", actionWhere), Text(a, "expectedControlType", actionWhere),
                Flag(a, "initialStateCheck", actionWhere), Text(a, "processors", actionWhere),
                Text(a, "interactions", actionWhere));
            ClaimId(ids, action.Id(), actionWhere);
        }

        // Read after the actions, whatever their order in the text, because each binding's action
        // name is looked up among them below.
        for (const Json& b : Array(mapJson, "bindings", where)) {
            if (!b.is_object())
                Refuse("a binding of " + where + " is not an object");
            const std::string bindingWhere = "a binding of " + where;
            InputBinding binding;
            binding.name = Text(b, "name", bindingWhere);
            binding.id = Text(b, "id", bindingWhere);
            binding.path = Member(b, "path", Json::value_t::string, bindingWhere).get<std::string>();
            binding.interactions = Text(b, "interactions", bindingWhere);
            binding.processors = Text(b, "processors", bindingWhere);
            binding.groups = Text(b, "groups", bindingWhere);
            binding.action = Text(b, "action", bindingWhere);
            binding.isComposite = Flag(b, "isComposite", bindingWhere);
            binding.isPartOfComposite = Flag(b, "isPartOfComposite", bindingWhere);
            // An empty action name leaves the binding unassigned; a wrong one is a mistake.
            if (!binding.action.empty() && !map.FindAction(binding.action))
                Refuse(bindingWhere + " names no action of the map: \"" + binding.action + "\"");
            // Has to come before the move on the next line, which may leave the id empty.
            ClaimId(ids, binding.id, bindingWhere);
            map.AddBinding(std::move(binding));
        }
    }

    for (const Json& s : Array(root, "controlSchemes", "the asset")) {
        if (!s.is_object())
            Refuse("a control scheme is not an object");
        InputControlScheme scheme;
        scheme.name = Member(s, "name", Json::value_t::string, "a control scheme").get<std::string>();
        const std::string where = "control scheme \"" + scheme.name + "\"";
        // 0 is the index of the first scheme and thus a hit; only -1 means the name is free.
        if (asset->FindControlSchemeIndex(scheme.name) >= 0)
            Refuse("control scheme name \"" + scheme.name + "\" is used twice");
        scheme.bindingGroup = Text(s, "bindingGroup", where);
        for (const Json& d : Array(s, "devices", where)) {
            if (!d.is_object())
                Refuse("a device of " + where + " is not an object");
            // Filled by position: path, then isOptional, then isOR. Both flags are bool, so
            // swapping them would compile without a word.
            scheme.deviceRequirements.push_back({Member(d, "devicePath", Json::value_t::string, where).get<std::string>(),
                                                 Flag(d, "isOptional", where), Flag(d, "isOR", where)});
        }
        asset->AddControlScheme(std::move(scheme));
    }
    return asset;
}

InputActionAsset::InputActionAsset(std::string name) : m_name(std::move(name)) {}

// Actions unregister themselves; no callback runs while the asset is torn down.
InputActionAsset::~InputActionAsset() = default;

// Maps are held by pointer, so the returned reference, and the one each action keeps to its map,
// stay valid when the vector grows.
InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
    m_maps.push_back(std::make_unique<InputActionMap>(this, std::move(name), std::move(id)));
    return *m_maps.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name, bool throwIfNotFound) const {
    for (const auto& map : m_maps)
        if (map->Name() == name)
            return map.get();
    if (throwIfNotFound)
        throw InputNotFoundError("InputActionAsset::FindActionMap(): no action map '" + std::string(name) + "' in '" +
                                 m_name + "'");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name, bool throwIfNotFound) const {
    // Split at the first slash: "Player/Move" looks for Move in Player alone and does not fall
    // back to other maps, and "A/B/C" means action "B/C" of map "A".
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        // Called without throwIfNotFound, so a missing map ends at the throw below, whose message
        // carries the full name asked for.
        if (InputActionMap* map = FindActionMap(name.substr(0, slash)))
            if (InputAction* action = map->FindAction(name.substr(slash + 1)))
                return action;
    } else {
        for (const auto& map : m_maps)
            if (InputAction* action = map->FindAction(name))
                return action;
    }
    if (throwIfNotFound)
        throw InputNotFoundError("InputActionAsset::FindAction(): no action '" + std::string(name) + "' in '" +
                                 m_name + "'");
    return nullptr;
}

// AddControlScheme does not check for repeated names, so among schemes added by hand the first of
// that name is the one found.
int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < m_schemes.size(); ++i)
        if (m_schemes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// One enabled map is enough. An asset without maps is never enabled, not even right after
// Enable().
bool InputActionAsset::Enabled() const {
    return std::any_of(m_maps.begin(), m_maps.end(), [](const auto& m) { return m->Enabled(); });
}

// Maps are enabled in the order they were added. The binding mask and the device list are not
// touched here or in Disable, so they carry over from one enabling to the next.
void InputActionAsset::Enable() {
    for (const auto& map : m_maps)
        map->Enable();
}

void InputActionAsset::Disable() {
    for (const auto& map : m_maps)
        map->Disable();
}

} // namespace Engine
