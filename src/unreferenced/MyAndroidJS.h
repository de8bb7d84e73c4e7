#pragma once

// A class the earlier product kept for its Android script bridge; it has nothing in it.
class MyAndroidJS {
public:
    MyAndroidJS() = default;
};
