#pragma once
// The interface colour table entries the art is drawn from (8-bit R, G, B), named by enum.
struct rgb {
	float r, g, b;  // 0..1
};
struct rgba {
	float r, g, b, a;  // straight alpha, 0..1
};

constexpr rgb col8(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f}; }

constexpr rgb k_c8 = col8(255, 204, 51);    // yellow
constexpr rgb k_c53 = col8(13, 19, 26);     // darkest ink
constexpr rgb k_c54 = col8(22, 120, 181);   // selection / primary
constexpr rgb k_c55 = col8(113, 120, 128);  // grey
constexpr rgb k_c56 = col8(84, 93, 102);    // dark grey
constexpr rgb k_c57 = col8(29, 160, 242);   // bright accent
constexpr rgb k_c58 = col8(15, 80, 121);    // deep blue
constexpr rgb k_c59 = col8(26, 38, 51);     // plain row
constexpr rgb k_c60 = col8(6, 9, 13);       // backdrop
constexpr rgb k_c61 = col8(20, 28, 38);     // highlighted row
constexpr rgb k_c62 = col8(38, 50, 64);     // window face
constexpr rgb k_c63 = col8(71, 79, 89);     // raised face
constexpr rgb k_c65 = col8(193, 39, 45);    // red
constexpr rgb k_c66 = col8(41, 171, 226);   // cyan
constexpr rgb k_c67 = col8(251, 176, 59);   // orange
constexpr rgb k_c72 = col8(255, 255, 255);  // white

constexpr rgb mix(rgb a, rgb b, float t)
{
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
