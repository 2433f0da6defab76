in vec2 v_local;
flat in vec4 v_rect, v_clip, v_fill, v_p0, v_radii, v_top, v_right, v_bottom, v_left, v_p1;
flat in vec2 v_kind_page;
uniform sampler2DArray u_atlas;
uniform vec2 u_size;
uniform float u_flip;
out vec4 o_color;

float sd_box(vec2 p, vec2 half_size, vec4 r) {
    float rad = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - half_size + rad;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rad;
}

void main() {
    vec2 f = vec2(gl_FragCoord.x, u_flip > 0.5 ? u_size.y - gl_FragCoord.y : gl_FragCoord.y);
#if CLIPPED
    if (f.x < v_clip.x || f.x > v_clip.z || f.y < v_clip.y || f.y > v_clip.w) discard;
#endif
    // One program per kind: the other kinds' code is compiled away, as the software
    // rasteriser would otherwise run every branch for every pixel.
    const int kind = KIND;
    if (kind == 1) {
        ivec2 tc = pick_texel(v_local, v_rect, v_p0, v_p1);
        // The texel is picked in the picture's room and read where its stored part lies; outside
        // that part the picture is transparent black, which draws nothing.
        if (any(lessThan(tc, ivec2(v_radii.xy))) || any(greaterThanEqual(tc, ivec2(v_radii.zw)))) discard;
        vec4 s = texelFetch(u_atlas, ivec3(tc + ivec2(v_top.xy), int(v_kind_page.y)), 0);
        vec4 c = s * v_fill;
        if (c.a <= 0.0) discard;
        o_color = vec4(c.rgb * c.a, c.a);
        return;
    }
    if (kind == 3) {
        o_color = v_fill;
        return;
    }
    // Boxes are centred on the node's frame; v_p1.xy is the half size of the whole shape (the
    // quad may be a strip of it).
    vec2 half_size = v_p1.xy;
    vec2 p = v_local;
    if (kind == 0) {
        float outer = clamp(0.5 - sd_box(p, half_size, v_radii), 0.0, 1.0);
        if (outer <= 0.0) discard;
        vec4 b = v_p0;  // left, top, right, bottom
        vec4 color = v_fill;
        if (max(max(b.x, b.y), max(b.z, b.w)) > 0.0) {
            vec2 lo = -half_size + b.xy, hi = half_size - b.zw;
            vec2 ic = (lo + hi) * 0.5, ih = max((hi - lo) * 0.5, vec2(0.0));
            vec4 ir = max(v_radii - vec4(max(b.x, b.y), max(b.z, b.y), max(b.z, b.w), max(b.x, b.w)), vec4(0.0));
            float inner = clamp(0.5 - sd_box(p - ic, ih, ir), 0.0, 1.0);
            // The side whose edge the point lies furthest beyond, in units of that side's width.
            float dl = b.x > 0.0 ? (lo.x - p.x) / b.x : -1e9;
            float dt = b.y > 0.0 ? (lo.y - p.y) / b.y : -1e9;
            float dr = b.z > 0.0 ? (p.x - hi.x) / b.z : -1e9;
            float db = b.w > 0.0 ? (p.y - hi.y) / b.w : -1e9;
            vec4 side = v_left;
            float best = dl;
            if (dt > best) { best = dt; side = v_top; }
            if (dr > best) { best = dr; side = v_right; }
            if (db > best) { best = db; side = v_bottom; }
            vec4 edge = side + v_fill * (1.0 - side.a);
            color = mix(edge, v_fill, inner);
        }
        o_color = color * outer;
    } else {
        float d = sd_box(v_local - v_p0.xy, v_p0.zw, v_radii);
        float blur = v_p1.x;
        float a = blur > 0.0 ? 1.0 - smoothstep(-blur * 0.5, blur * 0.5, d) : clamp(0.5 - d, 0.0, 1.0);
        // Under the box's opaque fill the shadow cannot show; v_top.xy is zero without one.
        if (v_top.x > 0.0) a *= clamp(0.5 + sd_box(v_local - v_top.zw, v_top.xy, v_right), 0.0, 1.0);
        if (a <= 0.0) discard;
        o_color = v_fill * a;
    }
}
