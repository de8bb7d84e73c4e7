#pragma once
#include <any>
#include <map>
#include <string>

// How a scene was reached. Every record is made with None and nothing changes it; the field
// is kept because the records are handed to every scene as they are.
enum class NavigationAction { Back = -1, None = 0, Next = 1 };

// One scene's navigation record: what it received when it was entered, what it hands to the
// scene it goes to next and to the one it goes back to, and which scene Back returns to.
//
// A parameter value is a std::any holding an optional or plain int (unit and template ids,
// flags), a std::string (report ids, flags) or a row object; an empty std::any is "null".
// Records are shared: the scene's SceneBase::SceneData is the very record kept under its name
// by SceneManagerTool, so what a scene sets for its successor lands where the navigator reads.
class SceneData {
public:
    using Params = std::map<std::string, std::any>;

    virtual ~SceneData() = default;

    NavigationAction Action = NavigationAction::None;
    Params ReceiveParams;
    Params NextParams;
    Params BackParams;
    std::string SceneName;
    // The scene Back returns to; empty when there is none.
    std::string PreSceneName;
    // On a record made by Back: the scene that was left.
    std::string NextSceneName;

    // Setters add the key or replace its value; getters give the value or, for a missing key,
    // an empty std::any (GetReceiceData: the default given).
    virtual void SetNextNavigationData(const std::string& key, std::any value);
    virtual std::any GetNextNavigationData(const std::string& key) const;
    virtual void SetPreNavigationData(const std::string& key, std::any value);
    virtual std::any GetPreNavigationData(const std::string& key) const;
    virtual void SetReceiceData(const std::string& key, std::any value);
    virtual std::any GetReceiceData(const std::string& key, std::any defaultVal = {}) const;
};
