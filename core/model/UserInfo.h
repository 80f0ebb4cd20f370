#pragma once

#include <QString>

#include <optional>

#include "core/model/ModelSchema.h"

// The signed-in user's record: part of the sign-in reply and kept by the user profile in dictionary form.
struct UserInfo {
  QString mobile;
  std::optional<QString> nickName;
  std::optional<QString> iconPath;
  // The avatar picture as Base64 text of PNG data, set after an avatar upload.
  std::optional<QString> headImage;
  QString secret;
  qint64 score = 0;

  // A new record with this one's number, nick name and avatar address; the rest left empty.
  [[nodiscard]] static UserInfo initWithUserInfo(const UserInfo& other);

  static const ModelSchema<UserInfo>& schema();
  friend bool operator==(const UserInfo&, const UserInfo&) = default;
};
