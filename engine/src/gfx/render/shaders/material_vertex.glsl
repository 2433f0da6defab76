#version 330 core
uniform vec4 u_rect;
uniform vec4 u_xform;
uniform vec2 u_xt;
uniform vec2 u_size;
uniform float u_flip;
out vec2 uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vec2 local = u_rect.xy + corner * u_rect.zw;
    vec2 world = vec2(u_xform.x * local.x + u_xform.z * local.y, u_xform.y * local.x + u_xform.w * local.y) + u_xt;
    vec2 ndc = world / u_size * 2.0 - 1.0;
    if (u_flip > 0.5) ndc.y = -ndc.y;
    gl_Position = vec4(ndc, 0.0, 1.0);
    uv = corner;
}
