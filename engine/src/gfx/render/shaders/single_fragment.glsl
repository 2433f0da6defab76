// Images with a texture of their own, drawn one per batch (a second fetch in the main shader
// would cost every atlas image).
in vec2 v_local;
flat in vec4 v_rect, v_clip, v_fill, v_p0, v_p1;
uniform sampler2D u_single;
uniform vec2 u_size;
uniform float u_flip;
out vec4 o_color;
void main() {
#if CLIPPED
    vec2 f = vec2(gl_FragCoord.x, u_flip > 0.5 ? u_size.y - gl_FragCoord.y : gl_FragCoord.y);
    if (f.x < v_clip.x || f.x > v_clip.z || f.y < v_clip.y || f.y > v_clip.w) discard;
#endif
    ivec2 tc = pick_texel(v_local, v_rect, v_p0, v_p1);
    vec4 c = texelFetch(u_single, tc, 0) * v_fill;
    if (c.a <= 0.0) discard;
    o_color = vec4(c.rgb * c.a, c.a);
}
