/*
 * Copies a user record's number, nick name and avatar address into a fresh one, and declares the
 * field table ModelMapper fills UserInfo by.
 */
#include "core/model/UserInfo.h"

#include "core/model/ModelCodec.h"

UserInfo UserInfo::initWithUserInfo(const UserInfo& other) {
  UserInfo info;
  info.mobile = other.mobile;
  info.nickName = other.nickName;
  info.iconPath = other.iconPath;
  return info;
}

MODEL_SCHEMA(UserInfo, MODEL_FIELD(mobile), MODEL_FIELD(nickName), MODEL_FIELD(iconPath), MODEL_FIELD(headImage),
             MODEL_FIELD(secret), MODEL_FIELD(score))
