#pragma once
#include <memory>
#include <optional>
#include <string>

namespace boost::json {
class value;
}

namespace platform {

// Packaged resources live under resourcePath() (Paths.h) by their resource names:
//
//   view templates   "<name>.json"                 "Game2D/Common/MessageBox0" -> Game2D/Common/MessageBox0.json
//   scenes           "Scenes/<name>.json"          (templates too; see Engine::loadScene)
//   text resources   "<name>.txt", else "<name>.sql"  "cfg" -> cfg.txt, "sql/6.23/v_notes_history1" -> .sql
//
// A name is a relative path with "/" between folders; names that are empty, absolute, or
// contain "\", "." or ".." steps are refused, so no name reaches outside the resource folder.

// The text of a text resource, or nothing when there is none (or the name is refused).
std::optional<std::string> textResource(const std::string& name);

// The parsed JSON of the view template at a resource path (without ".json"), read once and
// kept; nullptr with `error` set when it is missing or not valid JSON. Reading the value needs
// <boost/json.hpp>; a caller that only asks whether a template is there does not.
std::shared_ptr<const boost::json::value> templateDocument(const std::string& resourcePath, std::string& error);

// Whether a resource name is acceptable (see above).
bool isValidResourceName(const std::string& name);

}  // namespace platform
