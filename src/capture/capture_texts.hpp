// The texts the page shows for capture failures, word for word.
#pragma once

#include <string>

namespace gscope::capture {

inline const std::string kPermissionHint =
    "请到 系统设置›隐私与安全性›屏幕与系统音频录音 把本应用开关打开（绿），然后回到本窗口自动重检或点「重检权限」，无需重启。若开关已开仍报无权限：macOS 按签名认应用，先把本应用开关关闭再打开（或删除后重新添加）；0.4.5 起固定签名、0.4.11 起 Developer ID 公证，后续升级不再需要重新授权";
inline const std::string kNotPermitted = "未获得屏幕录制权限。" + kPermissionHint;
inline const std::string kWindowMissing = "窗口不存在或已关闭，请刷新窗口列表";

// "<prefix><error>。<hint>", the form of the failures the permission may be behind.
inline std::string with_hint(const std::string& prefix, const std::string& error) {
  return prefix + error + "。" + kPermissionHint;
}

}  // namespace gscope::capture
