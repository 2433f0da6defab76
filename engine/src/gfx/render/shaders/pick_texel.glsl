// The texel of an image under `local`: p0 holds the picture's texel rectangle, p1.xy the size of
// a tile and p1.zw whether it repeats across and down.
ivec2 pick_texel(vec2 local, vec4 rect, vec4 p0, vec4 p1) {
    vec2 from_corner = local - rect.xy;
    vec2 size = p0.zw;
    vec2 t = from_corner / rect.zw * size;
    if (p1.z > 0.5) t.x = fract(from_corner.x / p1.x) * size.x;
    if (p1.w > 0.5) t.y = fract(from_corner.y / p1.y) * size.y;
    return clamp(ivec2(floor(p0.xy + t)), ivec2(floor(p0.xy)), ivec2(ceil(p0.xy + size)) - 1);
}
