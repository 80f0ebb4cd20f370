#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kit {

// The app's bundled resources (images, texts, scripts, sounds): the resources/ folder of the
// source tree, found from the running executable.
//
// Search order for the folder: resources/ next to the executable, then resources/ in each parent
// folder of the executable's folder, then $FLOW_SOURCE_DIR/resources. The folder is looked up
// once; tests point it elsewhere with setResourcesPathForTesting.
class Bundle {
public:
  // The resources folder, or an empty text when none was found.
  [[nodiscard]] static QString resourcesPath();
  // Points the bundle at another folder; an empty text makes the next call search again.
  static void setResourcesPathForTesting(const QString& path);
  // The search itself, from a start folder: resources/ in it or in the nearest of its parents,
  // else resources/ in the source folder (when given). Empty when neither has one.
  [[nodiscard]] static QString searchResourcesFrom(const QString& startFolder, const QString& sourceFolder);

  // Path of the resource `name` of type `type` ("xieyi", "txt" -> xieyi.txt); an empty type means
  // `name` already carries its extension. Looks in the folder itself first, then in its
  // subfolders (in name order). A null text when there is no such file. Names that try to leave
  // the folder ("..", absolute paths) find nothing.
  [[nodiscard]] static QString pathForResource(const QString& name, const QString& type = QString());

  // The bytes of that resource, or none.
  [[nodiscard]] static std::optional<QByteArray> dataForResource(const QString& name, const QString& type = QString());
};

}  // namespace kit
