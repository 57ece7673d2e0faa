#pragma once
// Signing out, until the session object offers it itself: ends a sign-in under
// way, clears the token, the sent-code step and the error text; while captions
// run or start, translation pauses under the error banner "已退出登录，字幕只显示
// 原文；登录后继续翻译" (action: sign in); the status becomes "已退出登录". The
// account's e-mail address is kept. It cannot fail.
class CaptionState;

void signOutStandIn(CaptionState& state);
