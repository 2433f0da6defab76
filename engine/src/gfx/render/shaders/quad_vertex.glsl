#version 330 core
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_xform;
layout(location = 2) in vec4 a_xt;
layout(location = 3) in vec4 a_clip;
layout(location = 4) in vec4 a_fill;
layout(location = 5) in vec4 a_p0;
layout(location = 6) in vec4 a_radii;
layout(location = 7) in vec4 a_top;
layout(location = 8) in vec4 a_right;
layout(location = 9) in vec4 a_bottom;
layout(location = 10) in vec4 a_left;
layout(location = 11) in vec4 a_p1;
uniform vec2 u_size;
uniform float u_flip;  // 1: drawing straight into the window, whose rows start at the bottom
out vec2 v_local;
flat out vec4 v_rect, v_clip, v_fill, v_p0, v_radii, v_top, v_right, v_bottom, v_left, v_p1;
flat out vec2 v_kind_page;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vec2 local = a_rect.xy + corner * a_rect.zw;
    vec2 world = vec2(a_xform.x * local.x + a_xform.z * local.y, a_xform.y * local.x + a_xform.w * local.y) + a_xt.xy;
    vec2 ndc = world / u_size * 2.0 - 1.0;
    if (u_flip > 0.5) ndc.y = -ndc.y;
    gl_Position = vec4(ndc, 0.0, 1.0);
    v_local = local;
    v_rect = a_rect; v_clip = a_clip; v_fill = a_fill; v_p0 = a_p0; v_radii = a_radii;
    v_top = a_top; v_right = a_right; v_bottom = a_bottom; v_left = a_left; v_p1 = a_p1;
    v_kind_page = a_xt.zw;
}
