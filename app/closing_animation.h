#pragma once
// Sets up the closing animation after the list: true when it is to play now (a video
// opened and it has not played yet).
bool StartClosingAnimation();
