// The small file most window and session tests open.
#pragma once

// Four cities with a zero-padded code.
inline constexpr const char* kCities =
    "city,population,code\n"
    "Berlin,3645000,001\n"
    "Oslo,709000,002\n"
    "Bern,134000,003\n"
    "Lisbon,545000,004\n";
